// The Linux program's own command line: options whose texts are taken
// exactly as given, refusals that say why on one line and change nothing,
// help and version, and runs that match the equivalent DOS-style line.
#include <gtest/gtest.h>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

const NodeChange Cleared{false, 0, 0, "", "", 0};

struct OptionCase {
    const char* Name;
    std::vector<std::string> Args;
    int Node;
    NodeChange Change;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.Name; }

const std::string KolnBonnCp437 = "K\x94ln/Bonn";

const OptionCase OptionCases[] = {
    {"SlashesAndAnAccentAsGiven",
     {"--node", "1", "--user", "AC/DC", "--from", "Köln/Bonn", "--operation", "3", "--quiet"},
     1,
     {true, 3, {}, "AC/DC", KolnBonnCp437, {}}},
    {"ValuesAfterEquals",
     {"--node=2", "--user=a=b /N=6", "--from=\"quoted\" 'too'", "--quiet"},
     2,
     {{}, {}, {}, "a=b /N=6", "\"quoted\" 'too'", {}}},
    {"CaseAndBlanksKept",
     {"--node", "0", "--user", "  Night  Owl ", "--from", "lake town", "-q"},
     0,
     {{}, {}, {}, "  Night  Owl ", "lake town", {}}},
    {"EmptyTextsBlankBothFields", {"-n", "0", "-u", "", "-f", "", "-o", "1", "-q"}, 0, {{}, 1, 0, "", "", {}}},
    {"EmptyTextsAfterEquals", {"--node=0", "--user=", "--from=", "--quiet"}, 0, {{}, {}, {}, "", "", {}}},
    {"ValueThatLooksLikeAnOption",
     {"--node", "0", "--user", "-x", "-f", "--quiet", "-q"},
     0,
     {{}, {}, {}, "-x", "--quiet", {}}},
    {"ShortLettersTogetherAndAttachedValues", {"-n2", "-dq"}, 2, Cleared},
    {"SignedNumbersAndLeadingZeros",
     {"--node", "+000", "--baud", "+14400", "--status", "02", "-q"},
     0,
     {{}, {}, 2, {}, {}, 14400}},
    {"BaudLimits", {"--node", "-0", "--baud", "65535", "-q"}, 0, {{}, {}, {}, {}, {}, 65535}},
    {"HighestNodeAndCodes", {"--node", "3", "--operation", "6", "--status", "6", "--quiet"}, 3, {{}, 6, 0, {}, {}, {}}},
    {"LastOccurrenceCounts",
     {"--node", "1", "--user", "FIRST", "--user", "Second", "--quiet"},
     1,
     {true, {}, {}, "Second", {}, {}}},
    {"DoubleDashEndsTheOptions", {"--node", "2", "--quiet", "--"}, 2, {}},
};

class HostOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(HostOptions, StoreExactlyTheTextsOnTheOneNode) {
    const OptionCase& c = GetParam();
    Host host;
    Bytes before = host.NodeInfo();

    RunResult run = host.Run(c.Args);

    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout, "");
    EXPECT_EQ(run.Stderr, "");
    EXPECT_EQ(fixtures::DifferingOffsets(WithChange(before, c.Node, c.Change), host.NodeInfo()),
              std::vector<std::size_t>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, HostOptions, ::testing::ValuesIn(OptionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A text longer than any text the program holds ends as the same text on
// the DOS-style line does; the value is a text, not an option.
TEST(HostOptionsLimits, TextBeyondTheTextCapacityIsFailure14) {
    Host host;
    Bytes before = host.NodeInfo();
    RunResult run = host.Run({"--node", "1", "--user", std::string(300, 'x'), "--quiet"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("out of text space"), std::string::npos) << run.Stderr;
    EXPECT_EQ(host.NodeInfo(), before);
}

// Help that cannot be delivered is no success.
TEST(HostHelp, IntoAFullDiskFails) {
    Host host;
    RunOptions options;
    options.WorkDir = host.Drive.Path(host.WorkDir);
    options.Env = host.Env;
    options.StdoutPath = "/dev/full";
    RunResult run = RunProgram({"--help"}, options);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("cannot write"), std::string::npos) << run.Stderr;
}

// After the command line, a run is the run of the equivalent DOS-style
// line: the screen, the file, the failure line and the exit code; only a
// failure off every terminal is its line alone, without the DOS page.
struct SameRunCase {
    const char* Name;
    std::vector<std::string> Options, Switches;
    std::string Workdir = "WC";
};

void PrintTo(const SameRunCase& c, std::ostream* os) { *os << c.Name; }

const SameRunCase SameRunCases[] = {
    {"UpdateOnTheScreen",
     {"--node", "2", "--user", "NIGHT OWL", "--baud", "14400", "-o", "3", "-s", "5"},
     {"/N=2", "/U=Night Owl", "/B=14400", "/O=3", "/S=5"}},
    {"Deactivation", {"--node", "0", "--deactivate"}, {"/N=0", "/D"}},
    {"NodeNotSetUp", {"--node", "9", "--quiet"}, {"/N=9", "/Q"}},
    {"MakewildNowhere", {"--node", "1"}, {"/N=1"}, "."},
    {"List", {"--list"}, {"/L"}},
    {"ListAsJson", {"-l", "-j"}, {"/L", "/J"}},
    {"TextBeyondTheCapacity", {"-n", "1", "-u", std::string(300, 'X')}, {"/N=1", "/U=" + std::string(300, 'X')}},
};

class SameRun : public ::testing::TestWithParam<SameRunCase> {};

// Each host has a scratch drive of its own: its name is no difference.
std::string DriveNamed(std::string text, const Host& host) {
    for (std::size_t at = text.find(host.Drive.Root()); at != std::string::npos; at = text.find(host.Drive.Root()))
        text.replace(at, host.Drive.Root().size(), "<drive C>");
    return text;
}

TEST_P(SameRun, AsTheDosStyleLine) {
    const SameRunCase& c = GetParam();
    Host native, dosStyle;
    native.WorkDir = dosStyle.WorkDir = c.Workdir;

    RunResult a = native.Run(c.Options);
    RunResult b = dosStyle.Run(c.Switches);

    EXPECT_EQ(a.ExitCode, b.ExitCode);
    EXPECT_EQ(a.Stdout, b.Stdout);
    EXPECT_EQ(DriveNamed(a.Stderr, native), DriveNamed(b.ExitCode == 0 ? b.Stderr : b.FailureLine, dosStyle));
    EXPECT_EQ(native.NodeInfo(), dosStyle.NodeInfo());
    EXPECT_EQ(native.HasErrorLog(), dosStyle.HasErrorLog());
}

INSTANTIATE_TEST_SUITE_P(Cases, SameRun, ::testing::ValuesIn(SameRunCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace panelset::blackbox
