// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Starts one program and watches the X server for its windows: when its first window is created,
// when its first window of any kind is mapped, when its main (normal) window is mapped and when
// every other window of it has gone; then, once it has settled, what it holds in memory and what
// it spends while idle. The root window's own notifications give the times, so no polling blurs
// them. Prints one line of key=value pairs; times are milliseconds from just before the start.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include "commandline.h"
#include "processmemory.h"
#include "windowproperties.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int settleMs = 1000;
    int idleMs = 0;
    int timeoutMs = 20000;
    bool focus = false;
    std::vector<char *> command;
};

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: pavonne_launch_probe [--settle MS] [--idle MS] [--focus] "
                 "[--timeout MS] -- PROGRAM [ARG...]\n");
    std::exit(2);
}

Options parseOptions(const int argc, char **argv)
{
    Options options;
    CommandLine line;
    line.number("--settle", options.settleMs);
    line.number("--idle", options.idleMs);
    line.number("--timeout", options.timeoutMs);
    line.flag("--focus", options.focus);
    if (!line.read(argc, argv) || !line.words().empty() || line.command().empty())
        usage();
    options.command = line.command();
    options.command.push_back(nullptr);
    return options;
}

double millisecondsBetween(const Clock::time_point from, const Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class XServer {
public:
    XServer()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "pavonne_launch_probe: cannot open the display\n");
            std::exit(1);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_windows.emplace(m_connection);
    }
    ~XServer() { xcb_disconnect(m_connection); }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Every window created, mapped or unmapped at the top level is reported from here on.
    void watchTopLevelWindows()
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        // A round trip, so that the server applies the mask before the program starts.
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    uint32_t clientBase(const xcb_window_t window) const
    {
        return window & ~xcb_get_setup(m_connection)->resource_id_mask;
    }

    int fileDescriptor() const { return xcb_get_file_descriptor(m_connection); }
    xcb_generic_event_t *pollEvent() { return xcb_poll_for_event(m_connection); }
    bool failed() const { return xcb_connection_has_error(m_connection) != 0; }

    // What a window manager does when the user picks the window: it becomes the active one.
    void giveFocus(const xcb_window_t window)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    std::optional<uint32_t> windowPid(const xcb_window_t window) const
    {
        return m_windows->pid(window);
    }

    bool isNormalWindow(const xcb_window_t window) const { return m_windows->isNormal(window); }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::optional<WindowProperties> m_windows;
};

struct Usage {
    long cpuTicks = 0;
    long contextSwitches = 0;
    int threads = 0;
};

// CPU time of every thread so far, and how often any thread was switched in: an idle thread
// that wakes up is switched out again when it goes back to sleep, so this counts wakeups.
Usage usageOf(const pid_t pid)
{
    Usage usage;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto fields = line.rfind(')');
    if (fields != std::string::npos) {
        // Past the name: state is field 3, utime field 14 and stime field 15.
        std::istringstream rest(line.substr(fields + 2));
        std::string field;
        for (int number = 3; number <= 15 && rest >> field; ++number)
            if (number >= 14)
                usage.cpuTicks += std::stol(field);
    }
    std::error_code error;
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        ++usage.threads;
        std::ifstream status(task.path() / "status");
        while (std::getline(status, line))
            if (line.find("ctxt_switches:") != std::string::npos)
                usage.contextSwitches += std::stol(line.substr(line.find(':') + 1));
    }
    return usage;
}

struct Report {
    std::optional<double> firstCreate;
    std::optional<double> firstMap;
    std::optional<double> mainMap;
    std::optional<double> othersGone;
};

void print(const char *key, const std::optional<double> value)
{
    if (value)
        std::printf(" %s=%.2f", key, *value);
    else
        std::printf(" %s=NA", key);
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options = parseOptions(argc, argv);
    XServer server;
    server.watchTopLevelWindows();

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const Clock::time_point start = Clock::now();
    if (posix_spawnp(&child, options.command.front(), &files, nullptr, options.command.data(),
                     environ)
        != 0) {
        std::perror("pavonne_launch_probe: cannot start the program");
        return 1;
    }
    posix_spawn_file_actions_destroy(&files);

    Report report;
    std::vector<std::pair<xcb_window_t, Clock::time_point>> created;
    std::set<xcb_window_t> othersMapped;
    std::set<xcb_window_t> ours;
    std::optional<Clock::time_point> settledFrom;
    const Clock::time_point giveUp = start + std::chrono::milliseconds(options.timeoutMs);
    const auto settle = std::chrono::milliseconds(options.settleMs);

    while (!settledFrom || !othersMapped.empty() || Clock::now() < *settledFrom + settle) {
        if (Clock::now() > giveUp || server.failed() || waitpid(child, nullptr, WNOHANG) != 0) {
            std::fprintf(stderr, "pavonne_launch_probe: no main window settled in time\n");
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return 1;
        }
        pollfd descriptor {server.fileDescriptor(), POLLIN, 0};
        poll(&descriptor, 1, 10);
        while (xcb_generic_event_t *event = server.pollEvent()) {
            // Stamped on arrival, before any round trip asks the server about the window.
            const Clock::time_point now = Clock::now();
            switch (event->response_type & 0x7F) {
            case XCB_CREATE_NOTIFY:
                created.emplace_back(reinterpret_cast<xcb_create_notify_event_t *>(event)->window,
                                     now);
                break;
            case XCB_MAP_NOTIFY: {
                const xcb_window_t window =
                    reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                if (server.windowPid(window) != static_cast<uint32_t>(child))
                    break;
                ours.insert(window);
                if (!report.firstMap)
                    report.firstMap = millisecondsBetween(start, now);
                if (!report.mainMap && server.isNormalWindow(window)) {
                    report.mainMap = millisecondsBetween(start, now);
                    settledFrom = now;
                    if (options.focus)
                        server.giveFocus(window);
                } else {
                    othersMapped.insert(window);
                }
                break;
            }
            case XCB_UNMAP_NOTIFY:
            case XCB_DESTROY_NOTIFY: {
                // Both events keep the window in the same place of their layout.
                const xcb_window_t window =
                    reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window;
                if (othersMapped.erase(window) && othersMapped.empty() && report.mainMap) {
                    report.othersGone = millisecondsBetween(start, now);
                    settledFrom = std::max(*settledFrom, now);
                }
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
    }

    // Not every window carries the pid (Qt's selection owner does not), but all of a client's
    // resources share its id base.
    const uint32_t clientBase = server.clientBase(*ours.begin());
    for (const auto &[window, when] : created)
        if (server.clientBase(window) == clientBase) {
            report.firstCreate = millisecondsBetween(start, when);
            break;
        }

    const ProcessMemory memory = memoryOf(child);
    const Usage before = usageOf(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(options.idleMs));
    const Usage after = usageOf(child);

    std::printf("program=%s", std::filesystem::path(options.command.front()).filename().c_str());
    print("first_create_ms", report.firstCreate);
    print("first_map_ms", report.firstMap);
    print("main_map_ms", report.mainMap);
    print("others_gone_ms", report.othersGone);
    std::printf(" rss_kib=%ld pss_kib=%ld anon_kib=%ld threads=%d", memory.residentKib,
                memory.proportionalKib, memory.anonymousKib, after.threads);
    if (options.idleMs > 0)
        std::printf(" idle_ms=%d idle_ticks=%ld idle_switches=%ld", options.idleMs,
                    after.cpuTicks - before.cpuTicks,
                    after.contextSwitches - before.contextSwitches);
    std::printf("\n");

    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
}
