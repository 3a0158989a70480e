// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Preloaded into a Wayland client by bench/firstframe/main.cpp: stamps the moment the client
// commits its first surface with a buffer attached, the first frame the compositor can show, and
// writes it (CLOCK_MONOTONIC nanoseconds) to the descriptor named by PAVONNE_FIRST_FRAME_FD.
// Every request of a client goes through wl_proxy_marshal_array_flags, which libwayland-client
// calls through its own symbol table, so wrapping it here sees them all for the cost of a string
// comparison each; unlike WAYLAND_DEBUG, nothing is printed. With PAVONNE_FIRST_FRAME_EXIT set, the
// client ends there, so that a profiler sees the start and nothing after it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <unistd.h>

#include <wayland-client-core.h>

namespace {

// wl_surface's requests (wayland.xml).
constexpr uint32_t surfaceAttach = 1;
constexpr uint32_t surfaceCommit = 6;

using Marshal = wl_proxy *(*)(wl_proxy *, uint32_t, const wl_interface *, uint32_t, uint32_t,
                              wl_argument *);

// libwayland-client's own functions. It may have come in through a plugin, loaded apart from the
// program's own libraries where RTLD_NEXT does not look; by the first request it is loaded.
void *client(const char *name)
{
    static void *const library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return library ? dlsym(library, name) : nullptr;
}

Marshal next()
{
    static const auto function = reinterpret_cast<Marshal>(client("wl_proxy_marshal_array_flags"));
    return function;
}

const char *classOf(wl_proxy *proxy)
{
    static const auto function =
        reinterpret_cast<const char *(*)(wl_proxy *)>(client("wl_proxy_get_class"));
    return function(proxy);
}

wl_proxy *attachedTo = nullptr;
bool stamped = false;

void stamp()
{
    stamped = true;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char *descriptor = std::getenv("PAVONNE_FIRST_FRAME_FD");
    if (!descriptor)
        return;
    char line[32];
    const int length =
        std::snprintf(line, sizeof line, "%lld\n",
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    [[maybe_unused]] const ssize_t written = write(std::atoi(descriptor), line, length);
}

// For a profile of the start alone: the client ends at its first frame.
void endWhenAsked()
{
    if (std::getenv("PAVONNE_FIRST_FRAME_EXIT"))
        _exit(0);
}

} // namespace

extern "C" __attribute__((visibility("default"))) wl_proxy *
wl_proxy_marshal_array_flags(wl_proxy *proxy, const uint32_t opcode, const wl_interface *interface,
                             const uint32_t version, const uint32_t flags, wl_argument *args)
{
    const bool surface = !stamped && std::strcmp(classOf(proxy), "wl_surface") == 0;
    if (surface && opcode == surfaceAttach)
        attachedTo = args[0].o ? proxy : nullptr;
    wl_proxy *const made = next()(proxy, opcode, interface, version, flags, args);
    // Once the commit is queued: the next flush sends it.
    if (surface && opcode == surfaceCommit && attachedTo == proxy) {
        stamp();
        endWhenAsked();
    }
    return made;
}
