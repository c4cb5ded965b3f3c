// The Linux program's own command line: options whose texts are taken
// exactly as given, refusals that say why on one line and change nothing,
// help and version, and runs that match the equivalent DOS-style line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/blackbox/host.h"

namespace panelset::blackbox {
namespace {

// Spells out zeros and empty texts for every field, because a field left as {} in a NodeChange
// stands for one that the run must leave as it was.
const NodeChange Cleared{false, 0, 0, "", "", 0};

struct OptionCase {
    const char* Name;
    std::vector<std::string> Args;
    int Node;
    NodeChange Change;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the object's raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.Name; }

// The ö is one byte, 0x94, in code page 437 but two in UTF-8, so the 10-byte argument is stored as
// 9 bytes. The hex escape ends at "l", which is no hex digit. OptionCases uses this string while
// it is itself initialized, so the definition must stay above it.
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

// The names become part of the test names, so they must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Cases, HostOptions, ::testing::ValuesIn(OptionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// An argument count no 16-bit counter holds is refused at once, and the
// most the program reads is read.
TEST(HostOptionsLimits, MoreArgumentsThanTheProgramTakesAreRefused) {
    Host host;
    Bytes before = host.NodeInfo();
    RunResult refused = host.Run(std::vector<std::string>(65536, "-q"));
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(refused.Stderr, "panelset: more than 65535 arguments; try --help\n");
    EXPECT_EQ(host.NodeInfo(), before);

    std::vector<std::string> most(65535, "-q");
    most[0] = "-n2";
    most[65534] = "-uLAST";
    RunResult taken = host.Run(most);
    EXPECT_EQ(taken.ExitCode, 0) << taken.Stderr;
    EXPECT_EQ(fixtures::DecodeNode(host.NodeInfo(), 2).User, "LAST");
}

// Arguments are read in the locale's character set, as the list and the
// failure line are written: in a Latin-1 locale the byte F6 is "ö", which
// code page 437 has (94h), on either command line.
TEST(HostOptionsCharset, ArgumentsAreReadInTheLocalesCharacterSet) {
    ScratchDir locales("locale");
    const std::string locale = "de_DE.ISO-8859-1";
    const std::string make = "localedef -f ISO-8859-1 -i de_DE " + support::ShellQuoted(locales.Path(locale)) + " 2>&1";
    if (std::system((make + " >/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no Latin-1 locale can be made here (" << make << " failed)";
    Host native, dosStyle;
    for (Host* host : {&native, &dosStyle}) {
        host->Env["LOCPATH"] = locales.Root();
        host->Env["LANG"] = locale;
    }
    RunResult a = native.Run({"--node", "2", "--from", "K\xF6ln", "-q"});
    RunResult b = dosStyle.Run({"/N=2", "/F=K\xF6ln", "/Q"});
    EXPECT_EQ(a.ExitCode, 0) << a.Stderr;
    EXPECT_EQ(a.Stderr, "");
    EXPECT_EQ(fixtures::DecodeNode(native.NodeInfo(), 2).From, "K\x94ln");
    EXPECT_EQ(b.ExitCode, 0) << b.Stderr;
    EXPECT_EQ(fixtures::DecodeNode(dosStyle.NodeInfo(), 2).From, "K\x94LN");
}

// Help that cannot be delivered is no success, and says what it could not write.
TEST(HostHelp, IntoAFullDiskFails) {
    Host host;
    RunOptions options;
    options.WorkDir = host.Drive.Path(host.WorkDir);
    options.Env = host.Env;
    options.StdoutPath = "/dev/full";
    for (auto [option, words] : {std::pair{"--help", "cannot write the help to standard output: disk full"},
                                 {"--version", "cannot write the version to standard output: disk full"}}) {
        RunResult run = RunProgram({option}, options);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Stderr.find(words), std::string::npos) << run.Stderr;
    }
}

// After the command line, a run is the run of the equivalent DOS-style
// line: the screen, the file, the failure line and the exit code; only a
// failure off every terminal is its line alone, without the DOS page.
struct SameRunCase {
    const char* Name;
    // The same request in both styles, each given to a host of its own.
    std::vector<std::string> Options, Switches;
    // "WC" is the usual directory; "." starts the run at the top of the drive instead.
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
    {"ListQuiet", {"--list", "--quiet"}, {"/L", "/Q"}},
    {"ListQuietTogether", {"-lq"}, {"/L", "/Q"}},
    // A run that fails stored no text: no note of one.
    {"NodeNotSetUpWithACharacterCodePage437Lacks", {"--node", "9", "--user", "€", "-q"}, {"/N=9", "/U=€", "/Q"}},
};

class SameRun : public ::testing::TestWithParam<SameRunCase> {};

// Each host has a scratch drive of its own: its name is no difference.
std::string DriveNamed(std::string text, const Host& host) {
    // Searches from the start after each replacement, which ends only because the replacement does
    // not itself contain the root path.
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
