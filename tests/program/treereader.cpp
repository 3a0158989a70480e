// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// treereader PID: reads the windows of process PID over AT-SPI once, as a screen reader or a
// desktop's accessibility service does between a user's steps: every object's role, name, states,
// extents and children, from the application down. It prints how many objects it read.
//
// Exits 0 once the tree is read; 1 when the process is not on the accessibility bus within 10 s;
// 2 on bad use or no accessibility bus.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include <atspi/atspi.h>

#include "gobjectpointers.h"

namespace {

// Everything a screen reader asks of an object when it meets it; the answers themselves are not
// needed, only that the program gave them.
int readObject(AtspiAccessible *accessible, const int depth)
{
    const std::unique_ptr<gchar, GFree> role(atspi_accessible_get_role_name(accessible, nullptr));
    const std::unique_ptr<gchar, GFree> name(atspi_accessible_get_name(accessible, nullptr));
    if (const GObjectPointer<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
        states)
        (void)atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED);
    if (const GObjectPointer<AtspiComponent> component(
            atspi_accessible_get_component_iface(accessible));
        component)
        g_free(atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr));
    int read = 1;
    // A runaway tree is the program's fault, not a reason for the reader to hang.
    if (depth > 32)
        return read;
    const gint count = atspi_accessible_get_child_count(accessible, nullptr);
    for (gint index = 0; index < count; ++index)
        if (const GObjectPointer<AtspiAccessible> child(
                atspi_accessible_get_child_at_index(accessible, index, nullptr));
            child)
            read += readObject(child.get(), depth + 1);
    return read;
}

} // namespace

int main(int argc, char *argv[])
{
    char *end = nullptr;
    const long pid = argc == 2 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc != 2 || *end != '\0' || pid <= 0) {
        std::fprintf(stderr, "usage: treereader PID\n");
        return 2;
    }
    if (atspi_init() < 0) {
        std::fprintf(stderr, "treereader: no accessibility bus\n");
        return 2;
    }
    const GObjectPointer<AtspiAccessible> desktop(atspi_get_desktop(0));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        atspi_accessible_clear_cache(desktop.get());
        const gint count = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (gint index = 0; index < count; ++index) {
            const GObjectPointer<AtspiAccessible> application(
                atspi_accessible_get_child_at_index(desktop.get(), index, nullptr));
            if (!application || atspi_accessible_get_process_id(application.get(), nullptr) != pid)
                continue;
            std::printf("%d\n", readObject(application.get(), 0));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "treereader: process %ld is not on the accessibility bus\n", pid);
    return 1;
}
