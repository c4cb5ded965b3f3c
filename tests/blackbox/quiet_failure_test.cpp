// A script that calls the program's own command line gets a failure as
// one line on standard error and its entry in the error log: no page, no
// blank rows, no pause.  So it is when neither standard output nor
// standard error is a terminal (a pipe, cron), and with --quiet on a
// terminal too.
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

struct QuietCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Remove;  // a host file taken away first, or nullptr
    bool WithoutTerm;    // as cron runs it: no TERM at all
    int ExitCode;
    std::string LineHolds;
    bool Logged;  // an entry in PANELSET.ERR
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.Name; }

const QuietCase QuietCases[] = {
    {"UpdateWithoutMakewild", {"--node", "1", "--user", "X"}, "WC/MAKEWILD.DAT", false, 1, "MAKEWILD.DAT", true},
    {"UpdateWithoutNodeInfoFromCron", {"-n", "1", "-o", "1"}, "WC/NODEINFO.DAT", true, 1, "NODEINFO.DAT", true},
    {"QuietUpdateWithoutNodeInfo", {"-n", "1", "-q"}, "WC/NODEINFO.DAT", false, 1, "NODEINFO.DAT", true},
    {"ListWithoutNodeInfo", {"--list"}, "WC/NODEINFO.DAT", true, 1, "NODEINFO.DAT", true},
    {"NodeNotSetUp", {"--node", "20", "--user", "X"}, nullptr, false, 3, "20", false},
};

class QuietFailure : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietFailure, IsOneLineOnStandardErrorAndTheLogEntry) {
    const QuietCase& c = GetParam();
    Host host;
    if (c.WithoutTerm) host.Env.erase("TERM");
    else host.Env["TERM"] = "xterm";
    if (c.Remove) std::filesystem::remove(host.Drive.Path(c.Remove));
    const RunResult run = host.Run(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stderr;
    EXPECT_EQ(run.Stdout, "");
    ASSERT_FALSE(run.Stderr.empty());
    EXPECT_EQ(run.Stderr.find('\n'), run.Stderr.size() - 1) << "one line only:\n" << run.Stderr;
    EXPECT_EQ(run.Stderr.rfind("panelset: ", 0), 0u) << run.Stderr;
    EXPECT_NE(run.Stderr.find(c.LineHolds), std::string::npos) << run.Stderr;
    EXPECT_EQ(host.HasErrorLog(), c.Logged);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuietFailure, ::testing::ValuesIn(QuietCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The DOS-style line keeps the screen of the DOS program: its page goes
// ahead of the line on standard error, as its callers expect.
TEST(QuietFailure, TheDosStyleLineKeepsItsPage) {
    Host host;
    std::filesystem::remove(host.Drive.Path("WC/MAKEWILD.DAT"));
    const RunResult run = host.Run({"/N=1", "/Q"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("Unable to locate MAKEWILD.DAT"), std::string::npos) << run.Stderr;
    EXPECT_NE(run.FailureLine, "");
}

// On a terminal, --quiet draws nothing: the terminal shows the one line.
TEST(QuietFailure, QuietOnATerminalShowsOnlyTheLine) {
    if (FindTool("tmux").empty()) SKIP_OUTSIDE_CI("tmux (Debian package tmux) is missing; no terminal to draw on");
    Host host;
    std::filesystem::remove(host.Drive.Path("WC/MAKEWILD.DAT"));
    RunOptions options;
    options.WorkDir = host.Drive.Path(host.WorkDir);
    options.Env = host.Env;
    const TerminalRun run = RunInTerminal({"--node", "1", "--quiet"}, options, 24);
    ASSERT_EQ(run.Problem, "");
    EXPECT_EQ(run.ExitCode, 1);
    // The line may wrap at the 80th column; whatever rows it takes, they
    // are all the terminal shows.
    std::string shown;
    for (int row = 1; row <= run.Screen.RowCount(); ++row) shown += run.Screen.Text(row);
    EXPECT_EQ(shown.rfind("panelset: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("MAKEWILD.DAT"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Unable to locate"), std::string::npos) << "the page was drawn: " << shown;
    EXPECT_TRUE(host.HasErrorLog());
}

}  // namespace
}  // namespace panelset::blackbox
