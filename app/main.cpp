#include <cstdio>

int main()
{
    std::puts("pavonne: the window is not built yet");
    return 0;
}
