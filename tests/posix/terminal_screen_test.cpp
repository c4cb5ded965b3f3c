/*
 * Checks the bytes that drawing PC text cells produces for an ANSI terminal. The screen tests draw
 * into a fresh TerminalScreen and compare Pending, where the output gathers. Clearing Pending
 * between calls isolates the bytes of the next call, while cursor and colour state carry over, so
 * the order of calls matters: the first draw also sends the set-up sequences.
 */
#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>

namespace panelset::posix {
namespace {

TEST(TerminalScreen, PcColoursInAnsiOrder) {
    struct Case {
        // The low four bits are the foreground, bits 4 to 6 the background, bit 7 blink: 0x9E is
        // 14 on 1 with blink, hence 93, 44 and 5.
        uint8_t attribute;
        bool colour;
        const char* sgr;
    };
    const Case cases[] = {
        {0x07, true, "\x1b[0;37;40m"},    // light grey on black
        {0x1B, true, "\x1b[0;96;44m"},    // light cyan on blue
        {0x1E, true, "\x1b[0;93;44m"},    // yellow (bright brown) on blue
        {0x04, true, "\x1b[0;31;40m"},    // red
        {0x01, true, "\x1b[0;34;40m"},    // blue
        {0x06, true, "\x1b[0;33;40m"},    // brown
        {0x08, true, "\x1b[0;90;40m"},    // dark grey
        {0x9E, true, "\x1b[0;93;44;5m"},  // blinking yellow on blue
        {0x07, false, "\x1b[0m"},        {0x0F, false, "\x1b[0;1m"},
        {0x70, false, "\x1b[0;7m"},  // black on light grey: reverse video
        {0x8F, false, "\x1b[0;1;5m"},
    };
    for (const auto& c : cases) EXPECT_EQ(SgrFor(c.attribute, c.colour), c.sgr) << int(c.attribute);
}

TEST(TerminalScreen, MovesTheCursorOnlyWhenItMust) {
    TerminalScreen screen;
    screen.Rows = 25;
    TerminalPut(screen, 2, 5, 'A', 0x07);
    TerminalPut(screen, 2, 6, 0xCD, 0x07);
    TerminalPut(screen, 3, 1, 'B', 0x1E);
    TerminalPut(screen, 26, 1, 'Z', 0x07);  // below the terminal: dropped
    EXPECT_EQ(screen.Pending, "\x1b[?7l\x1b[2;5H\x1b[0;37;40mA\xE2\x95\x90\x1b[3;1H\x1b[0;93;44mB");
    const std::string drawn = screen.Pending;
    // Finishing adds a colour reset and turns autowrap back on, undoing the ?7l of the first draw.
    EXPECT_EQ(TerminalFinish(screen), drawn + "\x1b[0m\x1b[?7h");
    EXPECT_EQ(TerminalFinish(screen), "");
}

TEST(TerminalScreen, LastColumnLeavesTheCursorUnknown) {
    TerminalScreen screen;
    screen.Columns = 80;
    TerminalPut(screen, 1, 80, 'x', 7);
    screen.Pending.clear();
    TerminalPut(screen, 2, 1, 'y', 7);
    // Attribute 7 is still in force, so the position is sent again but no colour.
    EXPECT_EQ(screen.Pending, "\x1b[2;1Hy");
}

TEST(TerminalScreen, WiderTerminalIsClearedRightOfThePcScreen) {
    TerminalScreen screen;
    screen.Columns = 132;
    TerminalPut(screen, 3, 79, 'a', 7);
    screen.Pending.clear();
    TerminalPut(screen, 3, 80, 'b', 7);
    EXPECT_EQ(screen.Pending, "b\x1b[3;81H\x1b[K");
    screen.Pending.clear();
    TerminalPut(screen, 3, 81, 'c', 7);  // past the PC screen: dropped
    EXPECT_EQ(screen.Pending, "");
}

TEST(TerminalScreen, ScrollUsesTheTerminalsOwnLines) {
    TerminalScreen screen;
    screen.Rows = 24;
    TerminalScrollUp(screen, 1, 24, 0x07);
    // The literal is split before D because a hex escape swallows any hex digits that follow it.
    EXPECT_EQ(screen.Pending,
              "\x1b[?7l\x1b[0;37;40m\x1b[1;24r\x1b[24;1H\x1b"
              "D\x1b[r");
    screen.Pending.clear();
    TerminalPut(screen, 24, 1, 'z', 0x07);  // the region reset moved the cursor
    EXPECT_EQ(screen.Pending, "\x1b[24;1Hz");
}

}  // namespace
}  // namespace panelset::posix
