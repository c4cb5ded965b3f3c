// The screen helpers, cell by cell: where text lands, in which colours, how
// long a pause lasts and what it does with a key.
#include "screen/screen_helpers.h"

#include "unit_support.h"

namespace panelset {
namespace {

using namespace fake;

// Checks screen output by reading the fake's screen back cell by cell after each helper has run.
// Most tests walk a table of cases: they set up the display, clock or keys, call one helper and
// compare rows, attributes, cursor or key counts with worked values. The pause tests run on the
// fake's clock, so a fifteen-second pause is checked by its ticks. Colours and row counts depend
// on the reported video, which is why the later tests set that report before they draw. Rule and
// BoxRow build the 79-column rows that the banner tests expect.
class ScreenHelpersTest : public CoreTest {};

// The column is 40 less half the length, halves dropped, but not below 2: 3 characters start at 40
// - 1 = 39, and 75 at 40 - 37 = 3. Longer text is cut to 76 characters, so 100 start at column 2
// and end at 77.
TEST_F(ScreenHelpersTest, ShowCentredStartsAtFortyLessHalfTheLengthOnTheCursorRow) {
    struct Case {
        int Length;
        int Column;
    };
    const Case cases[] = {{0, 40}, {1, 40}, {2, 39}, {3, 39}, {75, 3}, {76, 2}, {100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Length);
        FillScreen('.', 0);
        std::string text;
        for (int i = 0; i < c.Length; ++i) text += static_cast<char>('A' + i % 26);
        SetColours(14, 1);
        // Column 60 is there to be ignored: ShowCentred takes only the row from the cursor and
        // works out its own column.
        MoveTo(7, 60);
        ShowCentred(text);
        int shown = std::min(c.Length, 76);
        // The three parts add up to 80, so a stray character on either side of the text would show
        // as a missing dot.
        EXPECT_EQ(RowText(7), Repeat('.', c.Column - 1) + text.substr(0, shown) + Repeat('.', 81 - c.Column - shown));
        // An empty text writes no cell, so there is no attribute to look at; the cursor still goes
        // to column 40.
        if (shown > 0) {
            EXPECT_EQ(CellAttribute(7, c.Column), Attribute(14, 1));
        }
        EXPECT_EQ(fake::CursorRow(), 7);
        EXPECT_EQ(fake::CursorColumn(), c.Column + shown);
    }
}

TEST_F(ScreenHelpersTest, ClearBandBlanksColumnsTwoToSeventyEightInTheCurrentColours) {
    FillScreen('#', Attribute(15, 4));
    SetColours(11, 1);
    ClearBand(22, 23);
    for (int row : {22, 23}) {
        // One untouched cell on the left, 77 blanks in columns 2 to 78, then columns 79 and 80
        // untouched.
        EXPECT_EQ(RowText(row), "#" + Repeat(' ', 77) + "##");
        EXPECT_EQ(CellAttribute(row, 2), Attribute(11, 1));
        EXPECT_EQ(CellAttribute(row, 78), Attribute(11, 1));
        EXPECT_EQ(CellAttribute(row, 79), Attribute(15, 4));
    }
    EXPECT_EQ(RowText(21), Repeat('#', 80));
    EXPECT_EQ(RowText(24), Repeat('#', 80));

    FillScreen('#', 0);
    // A band whose first row lies below its last is empty and clears nothing.
    ClearBand(23, 22);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), Repeat('#', 80));
}

// A tick ends when the clock's tenth of a second changes; at the fake's
// default of 5 hundredths per idle a tick spans two idles.
TEST_F(ScreenHelpersTest, TimedPauseTicksTenTimesASecondUntilAKeyCutsItShort) {
    // Ticks are tenths of a second, so five seconds make 50 key checks. A key that ends the pause
    // is used up and leaves KeysLeft at 0; a pause of zero or less looks at no key and leaves it
    // waiting.
    struct Case {
        const char* Name;
        int16_t Seconds;
        int KeyAfter;  // -1: no key, 0: waiting before the pause
        int Ticks;     // key checks, one per tick
        int KeysLeft;
        int Slack;  // a tick ends early when a sample rounds a half to even
    };
    const Case cases[] = {
        {"zero returns at once and leaves the key", 0, 0, 0, 1, 0},
        {"negative returns at once", -3, 0, 0, 1, 0},
        {"five seconds without a key", 5, -1, 50, 0, 0},
        {"a waiting key ends the first tick", 5, 0, 1, 0, 0},
        {"a key after one second", 5, 100, 10, 0, 1},
        {"fifteen seconds", 15, -1, 150, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Key checks and waiting keys are counted per case, so each one has to start from a fresh
        // fake.
        ResetFake();
        if (c.KeyAfter >= 0) PushKeyAfter(c.KeyAfter);
        uint32_t start = TimeInHundredths();
        TimedPause(c.Seconds);
        EXPECT_NEAR(KeyChecks(), c.Ticks, c.Slack);
        EXPECT_EQ(PendingKeys(), c.KeysLeft);
        // A tick is 10 hundredths: 50 ticks should take about 500, give or take one tick.
        EXPECT_NEAR(double(TimeInHundredths() - start), c.Ticks * 10.0, 10.0);
    }
}

// With nobody to read the screen (output redirected, no console) a pause
// would only hold up the batch file that runs the program.
TEST_F(ScreenHelpersTest, APauseThatNobodyWatchesDoesNotWait) {
    SetPauseIsWatched(false);
    PushKey();
    TimedPause(15);
    EXPECT_EQ(IdleCalls(), 0);
    EXPECT_EQ(PendingKeys(), 1);
}

TEST_F(ScreenHelpersTest, TimedPauseRunsThroughTheSampleWrapAndMidnight) {
    // 12:01:39.70 gives sample 997, which wraps to 0 three ticks later. The second start crosses
    // midnight after two seconds. A pause that compared samples by size instead of looking for a
    // change would go wrong at either point.
    const ClockTime starts[] = {{12, 1, 39, 70}, {23, 59, 58, 0}};
    for (const ClockTime& start : starts) {
        SCOPED_TRACE(int(start.Hour));
        ResetFake();
        SetTime(start.Hour, start.Minute, start.Second, start.Hundredths);
        TimedPause(5);
        EXPECT_EQ(KeyChecks(), 50);
    }
}

// The last moment of the day, 863999.9 tenths, rounds to 864000 and so to sample 0, the same as
// midnight. The samples therefore run on without a jump.
TEST_F(ScreenHelpersTest, ClockSampleIsTenthsRoundedHalfToEvenModuloAThousand) {
    struct Case {
        ClockTime Time;
        int16_t Sample;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0},     {{0, 0, 0, 4}, 0},   {{0, 0, 0, 5}, 0},  // 0.5 tenths goes to the even 0
        {{0, 0, 0, 15}, 2},                                             // 1.5 goes to 2
        {{0, 0, 0, 25}, 2},                                             // 2.5 goes to 2
        {{0, 0, 0, 26}, 3},    {{0, 1, 39, 95}, 0},                     // 999.5 rounds to 1000, which wraps
        {{12, 0, 0, 0}, 0},                                             // 432000 tenths
        {{23, 59, 59, 99}, 0},
    };
    for (const Case& c : cases) {
        SetTime(c.Time.Hour, c.Time.Minute, c.Time.Second, c.Time.Hundredths);
        EXPECT_EQ(ClockSample(), c.Sample)
            << int(c.Time.Minute) << ":" << int(c.Time.Second) << "." << int(c.Time.Hundredths);
    }
}

// Without the colour flag 3 on 5 becomes 7 on 0, while 15 on 7 turns into 0 on 7. With it, 15 on 0
// becomes 14 on 1, and 31, which is 15 plus 16, becomes 30 with the 16 kept.
TEST_F(ScreenHelpersTest, NormaliseColoursAdaptsToTheDisplay) {
    struct Case {
        uint16_t Flags;
        int16_t Fore, Back, WantFore, WantBack;
    };
    const Case cases[] = {
        {0, 3, 5, 7, 0},
        {0, 12, 0, 15, 0},
        {0, 20, 0, 31, 0},
        {0, 15, 7, 0, 7},
        {0, 7, 0, 7, 0},
        {0, 15, 0, 15, 0},
        {VideoColour, 15, 0, 14, 1},
        {VideoColour, 7, 0, 11, 1},
        {VideoColour, 31, 0, 30, 1},
        {VideoColour, 4, 3, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Fore << " on " << c.Back << " flags " << c.Flags);
        SetReportedVideo(25, c.Flags);
        Colours shown = NormaliseColours({c.Fore, c.Back}, QueryVideo());
        EXPECT_EQ(shown.Fore, c.WantFore);
        EXPECT_EQ(shown.Back, c.WantBack);
        // UseColours gets the raw pair here and has to adapt it by itself; the printed cell shows
        // what it really set.
        UseColours(c.Fore, c.Back);
        MoveTo(1, 1);
        Print("X");
        EXPECT_EQ(CellAttribute(1, 1), Attribute(c.WantFore, c.WantBack));
        Colours again = NormaliseColours(shown, QueryVideo());  // its own result is a fixed point
        EXPECT_EQ(again.Fore, c.WantFore);
        EXPECT_EQ(again.Back, c.WantBack);
    }
}

// A reported count of 0 or 1 is taken as unknown. The Hercules flag outranks even a plausible
// count, so 50 rows still give 24.
TEST_F(ScreenHelpersTest, UseColoursTakesTwentyFourRowsWhenTheCountIsUnknownOrHerculesIsThere) {
    struct Case {
        int16_t Reported;
        uint16_t Flags;
        int16_t Rows;
    };
    const Case cases[] = {
        {25, VideoColour, 25},
        {43, VideoColour, 43},
        {50, 0, 50},
        {0, VideoColour, 24},
        {1, 0, 24},
        {25, VideoColour | VideoHercules, 24},
        {50, VideoHercules, 24},
    };
    for (const Case& c : cases) {
        SetReportedVideo(c.Reported, c.Flags);
        EXPECT_EQ(UseColours(7, 0), c.Rows) << c.Reported << " rows, flags " << c.Flags;
    }
}

// The two corners and 77 characters between them make 79, the width that the banner tests read
// back.
std::string Rule(uint8_t left, uint8_t right) {
    return Repeat(uint8_t(left), 1) + Repeat(uint8_t(205), 77) + Repeat(uint8_t(right), 1);
}

std::string BoxRow(const std::string& inside) {
    std::string row = Repeat(uint8_t(186), 1) + inside;
    // Padding to 78 puts the closing edge in column 79; the inside may be at most 77 long, since
    // resize would cut the rest.
    row.resize(78, ' ');
    return row + Repeat(uint8_t(186), 1);
}

TEST_F(ScreenHelpersTest, DrawBannerFramesTheScreenAndCentresTheThreeLines) {
    // The dots make leftovers visible: a cell the banner failed to clear would still hold one.
    FillScreen('.', 0);
    const std::string_view lines[] = {" PANELSET ", " second ", " third line "};
    DrawBanner(lines);
    EXPECT_EQ(RowText(1, 1, 79), Rule(201, 187));
    EXPECT_EQ(RowText(2, 1, 79), BoxRow(CentredInside(" PANELSET ")));
    EXPECT_EQ(RowText(3, 1, 79), BoxRow(CentredInside(" second ")));
    EXPECT_EQ(RowText(4, 1, 79), BoxRow(CentredInside(" third line ")));
    EXPECT_EQ(RowText(5, 1, 79), Rule(204, 185));
    for (int row = 6; row <= 24; ++row) EXPECT_EQ(RowText(row, 1, 79), BoxRow("")) << row;
    EXPECT_EQ(RowText(25, 1, 79), Rule(200, 188));
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(CellCharacter(row, 80), ' ') << row;  // cleared, never drawn on
    EXPECT_EQ(Column80Writes(), 0);
    for (int row : {1, 2, 12, 25})
        for (int column : {1, 40, 79}) EXPECT_EQ(CellAttribute(row, column), Attribute(11, 1)) << row << "," << column;
}

TEST_F(ScreenHelpersTest, DrawBannerPutsTheBottomRuleOnTheLastRowItIsTold) {
    struct Case {
        int PhysicalRows;
        int16_t Reported;
        uint16_t Flags;
        // The row where the bottom rule belongs. It follows the count UseColours settles on, not
        // the physical screen: 25 physical rows with a report of 0 put it on row 24.
        int Bottom;
    };
    const Case cases[] = {
        {24, 24, VideoColour, 24}, {43, 43, VideoColour, 43}, {25, 0, 0, 24}, {25, 25, VideoHercules, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reported);
        SetScreenRows(c.PhysicalRows);
        SetReportedVideo(c.Reported, c.Flags);
        InitConsole();
        const std::string_view lines[] = {"x"};
        DrawBanner(lines);
        EXPECT_EQ(RowText(c.Bottom, 1, 79), Rule(200, 188));
        EXPECT_EQ(RowText(c.Bottom - 1, 1, 79), BoxRow(""));
    }
}

TEST_F(ScreenHelpersTest, DrawBannerSkipsEmptyLinesAndPlacesTheSeparatorAfterTheLastPrinted) {
    struct Case {
        bool First, Second, Third;
        // The row of the separator; 0 means none is drawn, as the loop over rows 2 to 6 never
        // meets it.
        int Separator;
    };
    const Case cases[] = {
        {false, true, false, 4}, {true, false, false, 3}, {true, false, true, 5}, {false, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Separator);
        ResetProgramState();
        InitConsole();
        // Each line keeps its own row even when one before it is empty: with only "two" given, row
        // 2 stays blank, the text is on row 3 and the separator on row 4.
        const std::string_view lines[] = {c.First ? "one" : "", c.Second ? "two" : "", c.Third ? "three" : ""};
        DrawBanner(lines);
        const char* texts[] = {"one", "two", "three"};
        bool present[] = {c.First, c.Second, c.Third};
        for (int k = 0; k < 3; ++k)
            if (present[k]) {
                EXPECT_EQ(RowText(k + 2, 1, 79), BoxRow(CentredInside(texts[k])));
            }
        for (int row = 2; row <= 6; ++row) {
            bool isText = row <= 4 && present[row - 2];
            if (row == c.Separator) {
                EXPECT_EQ(RowText(row, 1, 79), Rule(204, 185));
            } else if (!isText) {
                EXPECT_EQ(RowText(row, 1, 79), BoxRow("")) << row;
            }
        }
    }
}

}  // namespace
}  // namespace panelset
