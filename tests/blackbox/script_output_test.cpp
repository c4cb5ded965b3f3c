// Standard output holds only what a script asked for: the list, or the
// screen of a run that succeeded.  A run that fails prints its page on
// standard error when standard output is no terminal, from the first moment
// of the run on, so that `panelset /L > who.txt` never holds a failure.
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

struct RoutingCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Remove;  // a host file taken away first, or nullptr
    int ExitCode;
    std::string PageHolds;  // on standard error, or on standard output after a success
};

void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.Name; }

const RoutingCase FailedRuns[] = {
    {"ListWithoutNodeInfo", {"/L"}, "WC/NODEINFO.DAT", 1, "ECode error: 258, Element: 0"},
    {"JsonListWithoutNodeInfo", {"/L", "/J"}, "WC/NODEINFO.DAT", 1, "ECode error: 258, Element: 0"},
    {"JsonListWithoutMakewild", {"/L", "/J"}, "WC/MAKEWILD.DAT", 1, "Unable to locate MAKEWILD.DAT"},
    {"UpdateWithoutNodeInfo", {"/N=1", "/U=NEVER"}, "WC/NODEINFO.DAT", 1, "ECode error: 258, Element: 0"},
    {"QuietUpdateWithoutMakewild", {"/N=1", "/Q"}, "WC/MAKEWILD.DAT", 1, "Unable to locate MAKEWILD.DAT"},
    {"NodeNotSetUp", {"/N=20", "/U=NOBODY"}, nullptr, 3, "must be initialized by WILDCAT"},
    {"RefusedCommandLine", {"/N=251"}, nullptr, 2, "PANELSET Calling Syntax:"},
};

class FailedRun : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(FailedRun, LeavesStandardOutputEmpty) {
    const RoutingCase& c = GetParam();
    Host host;
    if (c.Remove) std::filesystem::remove(host.Drive.Path(c.Remove));
    RunResult run = host.Run(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stderr;
    EXPECT_EQ(run.Stdout, "");
    EXPECT_NE(run.Stderr.find(c.PageHolds), std::string::npos) << run.Stderr;
    EXPECT_NE(run.FailureLine, "") << "the host's words still follow the page: " << run.Stderr;
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRun, ::testing::ValuesIn(FailedRuns),
                         [](const auto& info) { return std::string(info.param.Name); });

// What a successful run shows stays on standard output, as before.
TEST(SucceededRun, KeepsItsScreenOnStandardOutput) {
    for (const RoutingCase& c : {RoutingCase{"update", {"/N=1", "/U=SHOWN"}, nullptr, 0, "NODEINFO.DAT is updated."},
                                 RoutingCase{"help", {}, nullptr, 0, "PANELSET Calling Syntax:"}}) {
        Host host;
        RunResult run = host.Run(c.Args);
        EXPECT_EQ(run.ExitCode, 0) << c.Name;
        EXPECT_NE(run.Stdout.find(c.PageHolds), std::string::npos) << c.Name << ": " << run.Stdout;
        EXPECT_EQ(run.Stderr, "") << c.Name;
    }
}

}  // namespace
}  // namespace panelset::blackbox
