// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "protocollog.h"

#include <gtest/gtest.h>

namespace {

// Feeds recorded log lines to ProtocolLog and checks the events it makes of them. Each test builds
// a fresh log, parses its lines in order and then reads the events and the keyboard state, so what
// one line leaves in a log is there for the next. The first test gives several formats one set of
// expectations, the second crosses the wrap of two clocks, and the last checks lines that must
// yield no event.
struct LogFormat {
    const char *name;
    std::vector<std::string> lines;
};

// The same key, as three releases of libwayland-client write it: the key, the frame it drew, and
// the release.
const LogFormat formats[] = {
    {"libwayland 1.21",
     {"[1040437.772] wl_keyboard@9.enter(1204, wl_surface@16, array[0])",
      "[1040440.000] wl_keyboard@9.key(1205, 1812, 10, 1)",
      "[1040440.250]  -> wl_surface@16.damage_buffer(10, 20, 30, 40)",
      "[1040440.300]  -> wl_surface@17.damage_buffer(0, 0, 5, 5)",
      "[1040441.500]  -> wl_surface@16.commit()",
      "[1040445.000] wl_keyboard@9.key(1206, 1900, 10, 0)"}},
    {"libwayland 1.23, with its queue names",
     {"[ 231122.000] {Default Queue} wl_keyboard#9.enter(1204, wl_surface#16, array[0])",
      "[ 231124.228] {Default Queue} wl_keyboard#9.key(1205, 1812, 10, 1)",
      "[ 231124.478] {Default Queue}  -> wl_surface#16.damage_buffer(10, 20, 30, 40)",
      "[ 231124.528] {Default Queue}  -> wl_surface#17.damage_buffer(0, 0, 5, 5)",
      "[ 231125.728] {Default Queue}  -> wl_surface#16.commit()",
      "[ 231129.228] {Default Queue} wl_keyboard#9.key(1206, 1900, 10, 0)"}},
    {"libwayland 1.26, with the time of day",
     {"[12:34:55.000000] {Default Queue} wl_keyboard#9.enter(1204, wl_surface#16, array[0])",
      "[12:34:56.000000] {Default Queue} wl_keyboard#9.key(1205, 1812, 10, 1)",
      "[12:34:56.000250] {Default Queue}  -> wl_surface#16.damage_buffer(10, 20, 30, 40)",
      "[12:34:56.000300] {Default Queue}  -> wl_surface#17.damage_buffer(0, 0, 5, 5)",
      "[12:34:56.001500] {Default Queue}  -> wl_surface#16.commit()",
      "[12:34:56.005000] {Default Queue} wl_keyboard#9.key(1206, 1900, 10, 0)"}},
};

TEST(ProtocolLog, readsTheKeysAndFramesOfEveryRelease)
{
    // The formats tell the same story with the same intervals, so one block of expectations serves
    // them all; an entry added to the table has to keep both.
    for (const LogFormat &format : formats) {
        SCOPED_TRACE(format.name);
        ProtocolLog log(-1);
        for (const std::string &line : format.lines)
            log.parse(line, Clock::now());
        EXPECT_TRUE(log.hasKeyboard());
        EXPECT_EQ(log.enteredSurface(), 16u);
        const std::vector<ProtocolEvent> &events = log.events();
        // An assertion that ends the test, because the lines below index up to events[5].
        ASSERT_EQ(events.size(), 6u);
        EXPECT_EQ(events[0].kind, ProtocolEvent::KeyboardEnter);
        EXPECT_EQ(events[1].kind, ProtocolEvent::KeyPress);
        EXPECT_EQ(events[2].kind, ProtocolEvent::Damage);
        EXPECT_EQ(events[2].surface, 16u);
        EXPECT_EQ(events[2].rect.x, 10);
        EXPECT_EQ(events[2].rect.height, 40);
        EXPECT_EQ(events[3].surface, 17u);
        EXPECT_EQ(events[4].kind, ProtocolEvent::Commit);
        EXPECT_EQ(events[4].surface, 16u);
        EXPECT_EQ(events[5].kind, ProtocolEvent::KeyRelease);
        // Only differences are compared, as each format counts from its own origin: 1040441.500 -
        // 1040440.000 and 56.001500 s - 56.000000 s are both 1.5 ms.
        EXPECT_NEAR(events[4].clientMs - events[1].clientMs, 1.5, 1e-6);
        EXPECT_NEAR(events[5].clientMs - events[1].clientMs, 5.0, 1e-6);
    }
}

TEST(ProtocolLog, timesAKeyAcrossTheWrapOfTheClientsClock)
{
    const std::vector<std::vector<std::string>> wraps = {
        // microseconds at 2^32
        {"[4294966.000] wl_keyboard@9.key(1, 2, 10, 1)", "[   0.704]  -> wl_surface@16.commit()"},
        // midnight
        {"[23:59:59.999000] {Default Queue} wl_keyboard#9.key(1, 2, 10, 1)",
         "[00:00:00.001000] {Default Queue}  -> wl_surface#16.commit()"},
    };
    // Both pairs lie 2 ms apart. 2^32 microseconds are 4294967.296 ms, so the first has 1.296 ms
    // before the wrap and 0.704 ms after it; the second has 1 ms on each side of midnight.
    for (const std::vector<std::string> &lines : wraps) {
        SCOPED_TRACE(lines.front());
        ProtocolLog log(-1);
        for (const std::string &line : lines)
            log.parse(line, Clock::now());
        ASSERT_EQ(log.events().size(), 2u);
        EXPECT_NEAR(log.events()[1].clientMs - log.events()[0].clientMs, 2.0, 1e-3);
    }
}

TEST(ProtocolLog, leavesOutWhatTheClientNeverSawOrDidNotSay)
{
    ProtocolLog log(-1);
    // In turn: a discarded key, a line that is no protocol message, a request on a pointer, an
    // enter that is a surface's and not a keyboard's, and a damage request with two of its four
    // numbers.
    for (const char *line : {
             "[ 231124.228] {Default Queue} discarded wl_keyboard#9.key(1205, 1812, 10, 1)",
             "qt.qpa.wayland: a warning of Qt's own",
             "[ 231124.478] {Default Queue}  -> wl_pointer#5.set_cursor(1, nil, 0, 0)",
             "[ 231124.500] {Default Queue} wl_surface#16.enter(wl_output#12)",
             "[ 231124.528] {Default Queue}  -> wl_surface#16.damage_buffer(0, 0)",
         })
        log.parse(line, Clock::now());
    EXPECT_TRUE(log.events().empty());
    log.parse("[ 231125.000] {Default Queue} wl_keyboard#9.leave(1207, wl_surface#16)",
              Clock::now());
    EXPECT_FALSE(log.hasKeyboard());
}

} // namespace
