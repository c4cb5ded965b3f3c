// The page of a normal (not quiet) run: the banner box, the heading, the
// EXISTING and REVISED columns and the confirmation, cell for cell.
#include <gtest/gtest.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

struct Placed {
    int Column;
    std::string Text;  // ASCII
};

// A row inside the banner: side bars in columns 1 and 79, texts placed at
// their columns, blanks elsewhere.
std::string BoxRow(const std::vector<Placed>& texts) {
    std::string inside(77, ' ');
    for (const Placed& p : texts) inside.replace(static_cast<std::size_t>(p.Column - 2), p.Text.size(), p.Text);
    return "║" + inside + "║";
}

std::string Rule(const char* left, const char* right) {
    std::string rule = left;
    for (int i = 0; i < 77; ++i) rule += "═";
    return rule + right;
}

std::string Centred(const std::string& text) { return BoxRow({{CentredColumn(text.size()), text}}); }

struct Column {
    std::string Baud;  // as printed: a blank or minus sign, the digits, a blank
    std::string User, From, Operation, Status;
};

struct ScreenCase {
    const char* Name;
    std::vector<std::string> Args;
    int Node;
    Column Existing, Revised;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.Name; }

const ScreenCase ScreenCases[] = {
    {"AllFields",
     {"/N=2", "/B=14400", "/U=Night Owl", "/F=Lake Town, TX", "/O=3", "/S=5"},
     2,
     {" 0 ", "CAROL", "HILLTOP", "Online", "Entering a Message"},
     {" 14400 ", "NIGHT OWL", "LAKE TOWN, TX", "Online", "In Personal Chat"}},
    {"NothingGivenShowsExisting",
     {"/N=0"},
     0,
     {" 38400 ", "ALICE BAKE", "OLD TOWN 1", "Online", "In a Door"},
     {" 38400 ", "ALICE BAKE", "OLD TOWN 1", "Online", "In a Door"}},
    {"ForcedStatusShown",
     {"/N=3"},
     3,
     {" 9600 ", "DAVE", "", "Logging on", "Dropped to DOS"},
     {" 9600 ", "DAVE", "", "Logging on", "None"}},
    {"Deactivation",
     {"/N=0", "/D", "/U=IGNORED"},
     0,
     {" 38400 ", "ALICE BAKE", "OLD TOWN 1", "Online", "In a Door"},
     {" 0 ", "", "", "Node is Down", "None"}},
    {"ShownBaudIs57600ForLargeRates",
     {"/N=1", "/B=115200"},
     1,
     {" 2400 ", "BOB", "RIVERSIDE", "Waiting for Calls", "None"},
     {" 57600 ", "BOB", "RIVERSIDE", "Waiting for Calls", "None"}},
    {"NegativeBaudShownSigned",
     {"/N=1", "/B=-300"},
     1,
     {" 2400 ", "BOB", "RIVERSIDE", "Waiting for Calls", "None"},
     {"-300 ", "BOB", "RIVERSIDE", "Waiting for Calls", "None"}},
    {"CutTextsShown",
     {"/N=1", "/U=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "/F=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
     1,
     {" 2400 ", "BOB", "RIVERSIDE", "Waiting for Calls", "None"},
     {" 2400 ", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUV", "Waiting for Calls", "None"}},
};

class UpdatePage : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(UpdatePage, ShowsBothColumns) {
    const ScreenCase& c = GetParam();
    Host host;
    RunResult run = host.Run(c.Args);
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const Page& page = run.Screen;
    std::string node = " " + std::to_string(c.Node) + " ";

    // Without a terminal the screen height cannot be told, so the box is 24 rows.
    ASSERT_EQ(page.RowCount(), 24) << page.Text();
    EXPECT_EQ(page.Row(1), Rule("╔", "╗"));
    EXPECT_EQ(page.Row(2), Centred(" PANELSET, version " PANELSET_VERSION ",  for Wildcat 4.x systems "));
    // The credit lines, each with its blanks, centred by their whole length.
    EXPECT_EQ(page.Row(3), Centred(" Distributed with the PANELSET sources for Wildcat! 4.x multi-node systems "));
    EXPECT_EQ(page.Row(4), Centred(" Written by the PANELSET developers "));
    EXPECT_EQ(page.Row(5), Rule("╠", "╣"));
    EXPECT_EQ(page.Row(6), Centred("Sample Wildcat! BBS"));
    EXPECT_EQ(page.Row(7), BoxRow({}));
    EXPECT_EQ(page.Row(8), BoxRow({{10, "  EXISTING RECORD                   REVISED RECORD"}}));
    EXPECT_EQ(page.Row(9), BoxRow({{10, "===================               ==================="}}));
    EXPECT_EQ(page.Row(11), BoxRow({{10, "Node:" + node}, {45, "Node:" + node}}));
    EXPECT_EQ(page.Row(13), BoxRow({{10, "Baud:" + c.Existing.Baud}, {45, "Baud:" + c.Revised.Baud}}));
    EXPECT_EQ(page.Row(15), BoxRow({{10, "User: " + c.Existing.User}, {45, "User: " + c.Revised.User}}));
    EXPECT_EQ(page.Row(17), BoxRow({{10, "From: " + c.Existing.From}, {45, "From: " + c.Revised.From}}));
    EXPECT_EQ(page.Row(19), BoxRow({{10, "NoOp: " + c.Existing.Operation}, {45, "NoOp: " + c.Revised.Operation}}));
    EXPECT_EQ(page.Row(21), BoxRow({{10, "Stat: " + c.Existing.Status}, {45, "Stat: " + c.Revised.Status}}));
    for (int row : {10, 12, 14, 16, 18, 20, 22}) EXPECT_EQ(page.Row(row), BoxRow({})) << "row " << row;
    EXPECT_EQ(page.Row(23), Centred("NODEINFO.DAT is updated."));
    EXPECT_EQ(page.Row(24), Rule("╚", "╝"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdatePage, ::testing::ValuesIn(ScreenCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A monochrome display changes colours only; the page text is the same.
TEST(UpdatePage, NoColorGivesTheSameText) {
    Host colour, mono;
    mono.Env["NO_COLOR"] = "1";
    RunResult a = colour.Run({"/N=2", "/U=SAME"});
    RunResult b = mono.Run({"/N=2", "/U=SAME"});
    EXPECT_EQ(a.ExitCode, 0);
    EXPECT_EQ(b.ExitCode, 0);
    EXPECT_EQ(a.Stdout, b.Stdout);
}

// The terminal's palette numbers of the colours the program draws in.
constexpr int Blue = 4, BrightYellow = 11, BrightCyan = 14;

// On a terminal, NO_COLOR makes the program draw as on a monochrome display.
// The box and its texts are asked for in light grey on black, the heading,
// the record columns and the closing line in white on black.  On a colour
// display they come out light cyan on blue and yellow on blue; on a
// monochrome one as asked: plain, and bright (bold).  Cell by cell the two
// screens hold the same characters, and each cell's monochrome look is the
// one that belongs to its colour.
TEST(UpdatePage, NoColorDrawsInTheMonochromeColours) {
    if (FindTool("tmux").empty()) SKIP_OUTSIDE_CI("tmux (Debian package tmux) is missing; no terminal to draw on");
    Host colourHost, monoHost;
    monoHost.Env["NO_COLOR"] = "1";
    auto runOn = [](const Host& host) {
        RunOptions options;
        options.WorkDir = host.Drive.Path(host.WorkDir);
        options.Env = host.Env;
        return RunInTerminal({"/N=2", "/U=SAME"}, options, 24);
    };
    TerminalRun colour = runOn(colourHost), mono = runOn(monoHost);
    ASSERT_EQ(colour.Problem, "");
    ASSERT_EQ(mono.Problem, "");
    EXPECT_EQ(colour.ExitCode, 0);
    EXPECT_EQ(mono.ExitCode, 0);

    // The closing line end scrolls the 24-row box up by one: it fills rows
    // 1 to 24 of what the terminal has shown, the top one in its history.
    const Page page = Host().Run({"/N=2", "/U=SAME"}).Screen;
    ASSERT_GE(colour.Screen.RowCount(), 24);
    ASSERT_EQ(mono.Screen.RowCount(), colour.Screen.RowCount());
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(colour.Screen.Text(row), page.Row(row)) << "row " << row;
        EXPECT_EQ(mono.Screen.Text(row), page.Row(row)) << "row " << row;
    }

    const CellLook lightGreyOnColour{BrightCyan, Blue}, whiteOnColour{BrightYellow, Blue};
    const CellLook lightGreyOnMono{}, whiteOnMono{-1, -1, true};
    EXPECT_EQ(colour.Screen.Look(1, 1), lightGreyOnColour) << "the box's corner";
    EXPECT_EQ(mono.Screen.Look(1, 1), lightGreyOnMono) << "the box's corner";
    EXPECT_EQ(colour.Screen.Look(6, 40), whiteOnColour) << "the heading";
    EXPECT_EQ(mono.Screen.Look(6, 40), whiteOnMono) << "the heading";
    int compared = 0;
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const CellLook inColour = colour.Screen.Look(row, column), inMono = mono.Screen.Look(row, column);
            CellLook expected;  // beyond the box: the terminal's own look in both
            if (inColour == lightGreyOnColour) expected = lightGreyOnMono;
            else if (inColour == whiteOnColour) expected = whiteOnMono;
            else
                EXPECT_EQ(inColour, CellLook{})
                    << "a colour the program does not draw in, row " << row << " column " << column;
            EXPECT_EQ(inMono, expected) << "row " << row << " column " << column;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 24 * 80);
}

// A node whose record the host has not written yet is left alone.
struct UninitialisedCase {
    const char* Name;
    int Node;
    std::size_t FileLength;
    bool Quiet;
};

void PrintTo(const UninitialisedCase& c, std::ostream* os) { *os << c.Name; }

const UninitialisedCase UninitialisedCases[] = {
    {"OneByteShortOfNode5", 5, 241 * 7 - 1, false},
    {"OneByteShortOfNode5Quiet", 5, 241 * 7 - 1, true},
    {"Node0WithoutItsRecord", 0, 481, false},
    {"NoRecordZero", 0, 240, false},
    {"EmptyFile", 3, 0, true},
    {"Node250OneByteShort", 250, 60731, true},
};

class NotInitialised : public ::testing::TestWithParam<UninitialisedCase> {};

TEST_P(NotInitialised, TellsTheOperatorAndWritesNothing) {
    const UninitialisedCase& c = GetParam();
    NodeInfoPlan nodes;
    nodes.Nodes.resize(251);
    nodes.Length = c.FileLength;
    Host host(MakewildPlan{}, nodes);
    Bytes before = host.NodeInfo();
    std::vector<std::string> args = {"/N=" + std::to_string(c.Node), "/U=NEW", "/B=300"};
    if (c.Quiet) args.push_back("/Q");

    RunResult run = host.Run(args);

    EXPECT_EQ(run.ExitCode, 3) << run.Stdout << run.Stderr;
    EXPECT_EQ(host.NodeInfo(), before);
    EXPECT_FALSE(host.HasErrorLog());
    std::string message = "Node " + std::to_string(c.Node) + " must be initialized by WILDCAT before using PANELSET";
    const Page& page = run.Screen;
    EXPECT_EQ(page.At(12, CentredColumn(message.size()), static_cast<int>(message.size())), message) << page.Text();
    EXPECT_EQ(page.Inside(12), std::string(static_cast<std::size_t>(CentredColumn(message.size()) - 2), ' ') + message);
    EXPECT_EQ(page.Inside(8), "") << "no EXISTING column";
    EXPECT_EQ(run.Stdout.find("NODEINFO.DAT is updated."), std::string::npos);
    if (c.Quiet) {
        for (int row = 1; row < 12; ++row) EXPECT_EQ(page.Row(row), "") << "quiet mode draws no banner, row " << row;
    } else {
        EXPECT_EQ(page.Row(1), Rule("╔", "╗"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NotInitialised, ::testing::ValuesIn(UninitialisedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace panelset::blackbox
