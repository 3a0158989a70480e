// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Starts one Wayland client with bench/firstframe/firstframe.cpp preloaded and reports when it
// committed its first frame (a surface with a buffer attached), and what it holds in memory at a
// fixed time after the start, once its windows have settled. Prints one line of key=value pairs;
// times are milliseconds from just before the start. A Wayland client cannot be watched from
// outside as an X client can, so the stamp comes from inside it, without the cost of a protocol
// log.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "commandline.h"
#include "processmemory.h"

extern char **environ;

namespace {

struct Options {
    int settleMs = 3500; // from the start; the program's splash is gone by then
    int timeoutMs = 20000;
    std::vector<char *> command;
};

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: pavonne_wayland_launch_probe [--settle MS] [--timeout MS] -- PROGRAM "
                 "[ARG...]\n");
    std::exit(2);
}

Options parseOptions(const int argc, char **argv)
{
    Options options;
    CommandLine line;
    line.number("--settle", options.settleMs);
    line.number("--timeout", options.timeoutMs);
    if (!line.read(argc, argv) || !line.words().empty() || line.command().empty())
        usage();
    options.command = line.command();
    options.command.push_back(nullptr);
    return options;
}

long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Resident KiB of the mappings whose path contains any of the words, from /proc/PID/smaps.
long residentOf(const std::string &smaps, const std::vector<std::string_view> &words)
{
    std::ifstream in(smaps);
    std::string line;
    bool counting = false;
    long total = 0;
    while (std::getline(in, line)) {
        // A mapping's first line starts with its address range, lowercase hex and a dash.
        const auto dash = line.find('-');
        if (dash != std::string::npos && dash > 0
            && line.find_first_not_of("0123456789abcdef") == dash) {
            counting = false;
            for (const std::string_view word : words)
                counting = counting || line.find(word) != std::string::npos;
        } else if (counting && line.starts_with("Rss:")) {
            total += std::stol(line.substr(4));
        }
    }
    return total;
}

int threadsOf(const pid_t pid)
{
    int threads = 0;
    std::error_code error;
    for ([[maybe_unused]] const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        ++threads;
    return threads;
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options = parseOptions(argc, argv);
    int stamps[2];
    if (pipe2(stamps, O_CLOEXEC) != 0) {
        std::perror("pavonne_wayland_launch_probe: pipe");
        return 1;
    }

    // The child gets the write end without close-on-exec, and the preloaded stamp.
    const int childEnd = dup(stamps[1]);
    std::vector<std::string> variables;
    std::string preload = PAVONNE_FIRST_FRAME_SHIM;
    for (char **variable = environ; *variable; ++variable) {
        const std::string_view entry = *variable;
        if (entry.starts_with("LD_PRELOAD="))
            preload += ":" + std::string(entry.substr(11));
        else if (!entry.starts_with("PAVONNE_FIRST_FRAME_FD="))
            variables.emplace_back(entry);
    }
    variables.push_back("LD_PRELOAD=" + preload);
    variables.push_back("PAVONNE_FIRST_FRAME_FD=" + std::to_string(childEnd));
    std::vector<char *> environment;
    for (std::string &variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const long long start = monotonicNanoseconds();
    if (posix_spawnp(&child, options.command.front(), &files, nullptr, options.command.data(),
                     environment.data())
        != 0) {
        std::perror("pavonne_wayland_launch_probe: cannot start the program");
        return 1;
    }
    posix_spawn_file_actions_destroy(&files);
    close(childEnd);
    close(stamps[1]);

    std::optional<double> firstFrame;
    const long long settle = start + options.settleMs * 1000000LL;
    const long long giveUp = start + options.timeoutMs * 1000000LL;
    std::string received;
    while (!firstFrame || monotonicNanoseconds() < settle) {
        const long long now = monotonicNanoseconds();
        if (now > giveUp || waitpid(child, nullptr, WNOHANG) != 0) {
            std::fprintf(stderr, "pavonne_wayland_launch_probe: no first frame in time\n");
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return 1;
        }
        if (firstFrame) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(settle - now));
            continue;
        }
        pollfd descriptor {stamps[0], POLLIN, 0};
        poll(&descriptor, 1, 10);
        char buffer[64];
        const ssize_t got =
            (descriptor.revents & POLLIN) ? read(stamps[0], buffer, sizeof buffer) : 0;
        if (got > 0)
            received.append(buffer, static_cast<std::size_t>(got));
        if (received.find('\n') != std::string::npos)
            firstFrame = double(std::stoll(received) - start) / 1e6;
    }

    const std::string proc = "/proc/" + std::to_string(child);
    const ProcessMemory memory = memoryOf(child);
    // What a GPU driver stack holds, should Qt have loaded one.
    const long gpu = residentOf(
        proc + "/smaps", {"libEGL_mesa", "libLLVM", "/dri/", "libgbm", "libGLX_mesa", "libglapi"});
    const long shim = residentOf(proc + "/smaps", {"pavonne_first_frame"});

    std::printf("program=%s first_frame_ms=%.2f rss_kib=%ld pss_kib=%ld anon_kib=%ld threads=%d "
                "gpu_kib=%ld stamp_kib=%ld\n",
                std::filesystem::path(options.command.front()).filename().c_str(), *firstFrame,
                memory.residentKib, memory.proportionalKib, memory.anonymousKib, threadsOf(child),
                gpu, shim);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
}
