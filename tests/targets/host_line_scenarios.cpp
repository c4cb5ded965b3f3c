// The native programs' own command line (Linux and Windows): refusals that
// say why on one line and change nothing, help and version on standard
// output, and the note for a character that code page 437 lacks.
#include <gtest/gtest.h>

#include "tests/support/node_change.h"
#include "tests/targets/target.h"

namespace panelset::targets {
namespace {

// Runs the native program with option-style and mixed command lines on a freshly laid scene and
// checks its exit code, both output streams and the bytes of NODEINFO.DAT. Refused lines must give
// exit code 2, one exact line on standard error and an untouched file; help and version must give
// exit code 0, their text on standard output and an untouched file. The last table covers updates
// that succeed while a text is cut or loses characters, where the expected file is built from the
// bytes read before the run. Two tables drive parameterised tests, and their case names become
// test names.
const NativeTarget& Program() { return NativeTargetUnderTest(); }

struct RefusalCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Line;  // what standard error says, without "panelset: " and "; try --help" and the line end
};

// Makes GoogleTest show the case name in a failure instead of the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

// Refusals give an option's long name even when the short one was typed: "-n abc" is reported as
// --node. Numbers are tried just past their limits (251, 65536, 7) and in forms that a lenient
// parser would accept, such as " 1" or "1.5". The argument after an option that needs a value is
// taken as that value even when it starts with a dash, so "-b -300" is a bad baud value and not an
// unknown option. In joined short letters only the unknown one is named: "-qx" gives -x. Expected
// lines are compared exactly, so a change of wording in the program must be made here too.
const RefusalCase RefusalCases[] = {
    {"NodeEmpty", {"--node", "", "--deactivate"}, "--node \"\" is not a whole number from 0 to 250"},
    {"NodeEmptyAfterEquals", {"--node=", "-d"}, "--node \"\" is not a whole number from 0 to 250"},
    {"NodeBlank", {"-n", " 1", "-d"}, "--node \" 1\" is not a whole number from 0 to 250"},
    {"NodeLetters", {"-n", "abc"}, "--node \"abc\" is not a whole number from 0 to 250"},
    {"NodeFraction", {"--node", "1.5"}, "--node \"1.5\" is not a whole number from 0 to 250"},
    {"NodeExponent", {"--node", "1e2"}, "--node \"1e2\" is not a whole number from 0 to 250"},
    {"NodeHexadecimal", {"--node", "&H2"}, "--node \"&H2\" is not a whole number from 0 to 250"},
    {"NodeSignAlone", {"--node", "-"}, "--node \"-\" is not a whole number from 0 to 250"},
    {"Node251", {"--node", "251"}, "--node \"251\" is not a whole number from 0 to 250"},
    {"NodeMinus1", {"-n-1"}, "--node \"-1\" is not a whole number from 0 to 250"},
    {"NodeFarTooLarge",
     {"--node", "99999999999999999999"},
     "--node \"99999999999999999999\" is not a whole number from 0 to 250"},
    {"Baud65536", {"--node", "1", "--baud", "65536"}, "--baud \"65536\" is not a whole number from 0 to 65535"},
    {"BaudNegative", {"--node", "1", "-b", "-300"}, "--baud \"-300\" is not a whole number from 0 to 65535"},
    {"Operation7", {"--node", "1", "--operation=7"}, "--operation \"7\" is not a whole number from 0 to 6"},
    {"StatusLetters", {"--node", "1", "-s", "x"}, "--status \"x\" is not a whole number from 0 to 6"},
    {"UnknownLongOption", {"--node", "1", "--usr", "X"}, "unknown option --usr"},
    {"UnknownShortOption", {"--node", "1", "-qx"}, "unknown option -x"},
    {"OptionNamesAreNotAbbreviated", {"--no", "1"}, "unknown option --no"},
    {"MissingValue", {"--quiet", "--node"}, "--node needs a value"},
    {"MissingShortValue", {"-q", "-u"}, "--user needs a value"},
    {"FlagGivenAValue", {"--node", "1", "--quiet=yes"}, "--quiet takes no value, but was given \"yes\""},
    {"UpdateWithoutNode", {"--user", "X", "--quiet"}, "an update needs --node (the node number, 0-250)"},
    {"NothingButTheEndOfOptions", {"--"}, "an update needs --node (the node number, 0-250)"},
    {"DosStyleSwitchMixedIn", {"--node", "1", "/Q"}, "\"/Q\" is a DOS-style switch, which cannot stand among options"},
    {"OptionAfterDosStyleSwitches",
     {"/N=1", "--quiet"},
     "\"--quiet\" is an option, which cannot stand among DOS-style switches"},
    {"OptionWithItsValueAfterDosStyleSwitches",
     {"/N=1", "/U=Bob", "--user=x"},
     "\"--user=x\" is an option, which cannot stand among DOS-style switches"},
    {"ResponseFileMixedIn",
     {"-q", "@RESP.TXT"},
     "\"@RESP.TXT\" is a DOS-style switch, which cannot stand among options"},
    {"StrayArgument",
     {"--node", "1", "--user", "AC", "DC"},
     "unexpected argument \"DC\": every value follows its option"},
    {"OptionAfterTheEnd", {"--", "--node", "1"}, "unexpected argument \"--node\": every value follows its option"},
    {"ListWithAnUpdate", {"--list", "--node", "1", "-o", "2"}, "--list changes nothing and cannot go with --operation"},
    {"JsonWithoutList", {"--json"}, "--json goes with --list only"},
    {"ShortJsonWithoutList", {"-j"}, "--json goes with --list only"},
    {"NodeEmptyAlone", {"--node", ""}, "--node \"\" is not a whole number from 0 to 250"},
    {"ShortNodeFraction", {"-n", "1.5"}, "--node \"1.5\" is not a whole number from 0 to 250"},
    {"Baud65536AfterEquals", {"--node", "1", "--baud=65536"}, "--baud \"65536\" is not a whole number from 0 to 65535"},
    {"UnknownOptionAfterTheNode", {"--node", "1", "--bogus"}, "unknown option --bogus"},
    {"MissingValueOfALongOption", {"-q", "--user"}, "--user needs a value"},
    {"UpdateWithoutNodeForACDC", {"--user", "AC/DC"}, "an update needs --node (the node number, 0-250)"},
    {"ListWithADeactivation", {"--list", "-d"}, "--list changes nothing and cannot go with --deactivate"},
    {"DeactivateGivenAValue", {"--node", "1", "--deactivate=no"}, "--deactivate takes no value, but was given \"no\""},
    {"StatusOutOfRange", {"--node", "1", "-s", "7"}, "--status \"7\" is not a whole number from 0 to 6"},
    // Every option after a DOS-style switch, however spelt.
    {"ShortOptionAfterDosStyleSwitches",
     {"/N=1", "-d"},
     "\"-d\" is an option, which cannot stand among DOS-style switches"},
    {"ShortOptionWithItsValueAfterDosStyleSwitches",
     {"/N=1", "-u", "Bob"},
     "\"-u\" is an option, which cannot stand among DOS-style switches"},
    {"ShortOptionsAfterDosStyleSwitches",
     {"/N=1", "-n", "2", "-q"},
     "\"-n\" is an option, which cannot stand among DOS-style switches"},
    {"ShortOptionsTogetherAfterDosStyleSwitches",
     {"/N=1", "/U=Bob", "-dq"},
     "\"-dq\" is an option, which cannot stand among DOS-style switches"},
    {"DashAmongShortLetters", {"--node", "1", "-q-"}, "unknown option letter \"-\" in \"-q-\""},
    // A refusal is the one line: no note of a text that was never stored.
    {"NoNoteAheadOfARefusal", {"--node", "1", "--user", "€uro", "--bogus"}, "unknown option --bogus"},
    // The first refusal counts, before anything of the rest is used.
    {"FirstFaultWins", {"--node", "x", "--bogus"}, "--node \"x\" is not a whole number from 0 to 250"},
};

class HostRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HostRefusal, SaysWhyOnOneLineAndChangesNothing) {
    const RefusalCase& c = GetParam();
    Scene scene;
    Program().Lay(scene);
    // Read before the run, so that the later comparison covers the whole file and not just the
    // record of the node named.
    const Bytes before = scene.NodeInfo();

    const Outcome run = Program().Run(scene, c.Args);

    EXPECT_EQ(run.ExitCode, 2);
    // The whole of standard error is compared, not only the failure line, so a note printed ahead
    // of the refusal would fail the case.
    EXPECT_EQ(run.Stderr, "panelset: " + c.Line + "; try --help" + Program().LineEnd());
    EXPECT_EQ(run.Stdout, "");  // no usage screen
    EXPECT_EQ(scene.NodeInfo(), before);
    // A refused command line leaves no entry in the error log either, unlike a run that fails
    // while opening its files.
    EXPECT_FALSE(scene.HasErrorLog());
}

// Names must be unique within the table and free of spaces and dashes, or GoogleTest rejects the
// suite.
INSTANTIATE_TEST_SUITE_P(Cases, HostRefusal, ::testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(HostHelp, ComesOnStandardOutputWithExitCodeZero) {
    const std::string lineEnd = Program().LineEnd();
    // The unknown option after the request would be refused with exit code 2 if it were looked at,
    // so exit code 0 shows that reading stopped at the request.
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        Scene scene;
        Program().Lay(scene);
        const Bytes before = scene.NodeInfo();
        // What follows a request for help is not looked at.
        const Outcome run = Program().Run(scene, {option, "--bogus"});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Stderr, "");
        // The version macro is joined to its neighbours by the compiler and so must be a string
        // literal. Finding the text at position 0 means that the output starts with it.
        EXPECT_EQ(run.Stdout.rfind("panelset " PANELSET_VERSION " - ", 0), 0u) << run.Stdout;
        // The last topic ends with the line end, so nothing may follow those words on their line;
        // the others may stand anywhere in the text.
        std::vector<std::string> topics = {
            "--node N", "--json", "/N=n",        "@FILE",
            "/L",       "AC/DC",  "Exit codes:", "  3  the node must first be set up by the host" + lineEnd};
        for (const std::string& own : Program().HelpTopics()) topics.push_back(own);
        for (const std::string& topic : topics) EXPECT_NE(run.Stdout.find(topic), std::string::npos) << topic;
        // Words that belong to another system's help must be absent, so each target lists both
        // what it adds and what it must not show.
        for (const std::string& other : Program().NotInHelp())
            EXPECT_EQ(run.Stdout.find(other), std::string::npos) << "another system's words: " << other;
        std::size_t start = 0;
        // Walks the output line by line, stepping over the target's whole line end each time. The
        // loop cannot go on without a line end, since the next start is computed from its
        // position, so a missing one stops the test.
        while (start < run.Stdout.size()) {
            std::size_t end = run.Stdout.find(lineEnd, start);
            ASSERT_NE(end, std::string::npos) << "the last line has no line end";
            std::string line = run.Stdout.substr(start, end - start);
            // At most 79 characters keep a line from wrapping on a screen of 80 columns.
            EXPECT_LE(line.size(), 79u) << line;
            // Only printable ASCII passes. Tabs fail, and so does a carriage return left over
            // where the target's line end is a bare line feed; bytes above 127 fail whether char
            // is signed or not.
            for (char ch : line) EXPECT_TRUE(ch >= 32 && ch < 127) << line;
            start = end + lineEnd.size();
        }
        EXPECT_EQ(scene.NodeInfo(), before);
        EXPECT_FALSE(scene.HasErrorLog());
    }
}

TEST(HostHelp, VersionIsTheFirstLine) {
    // The third line shows that a version request still counts after a valid option, and that the
    // node given before it is not updated.
    for (std::vector<std::string> args : {std::vector<std::string>{"--version"}, {"-V"}, {"--node", "1", "-V"}}) {
        SCOPED_TRACE(args[0]);
        Scene scene;
        Program().Lay(scene);
        const Bytes before = scene.NodeInfo();
        const Outcome run = Program().Run(scene, args);
        EXPECT_EQ(run.ExitCode, 0);
        // Equality, not a search: the version line is all that may appear on standard output.
        EXPECT_EQ(run.Stdout, "panelset " PANELSET_VERSION + Program().LineEnd());
        EXPECT_EQ(run.Stderr, "");
        EXPECT_EQ(scene.NodeInfo(), before);
    }
}

// A text is stored in code page 437, cut to what its field holds; what it
// lacks becomes "?", and a note on standard error says how many stored
// characters of which option.  The node
// (inactive in the sample) is put on the display, as by any update.
struct LackingCase {
    const char* Name;
    std::vector<std::string> Args;
    // Has to repeat the node number in Args, because the expected file is built from this value
    // and not from the command line.
    int Node;
    // Fields that the command line does not set are given as {}, while the deactivation case
    // spells out 0 and "" for what it clears.
    support::NodeChange Change;
    // Empty when standard error must stay empty.
    std::string Note;
};

void PrintTo(const LackingCase& c, std::ostream* os) { *os << c.Name; }

// Longer than any text the program holds: each field keeps its first
// characters (25 of the user text, 22 of the from text).
const std::string LongUser = "U" + std::string(298, 'x') + "U";
// 3000 characters in all. The F at both ends differs from the filling, so a program that kept the
// end of the text instead of its start would be noticed.
const std::string LongFrom = "F" + std::string(2998, 'y') + "F";
// A U and 24 x; the closing U is cut off.
const std::string UserKept = LongUser.substr(0, 25);
const std::string FromKept = LongFrom.substr(0, 22);

// Notes count characters as stored, not bytes or characters typed. "€uro ✓" loses two, while in
// "Zoë €" the ë has its place at 0x89 and only the € is lost. Cutting comes before counting: 25
// letters and a € fill the user field with letters, so there is no note, and "€", 21 letters and
// "€€" make 24 characters of which 22 are kept, so the count is 1. A repeated option counts for
// its last text only. In "-qf" the q takes no value, so the rest of the argument belongs to f.
const LackingCase LackingCases[] = {
    {"User",
     {"--node", "2", "--user", "€uro ✓", "-q"},
     2,
     {true, {}, {}, "?uro ?", {}, {}},
     "panelset: --user: 2 characters that code page 437 lacks stored as \"?\""},
    {"FromBesideALetterThatItHas",
     {"--node", "2", "--from", "Zoë €", "--quiet"},
     2,
     {true, {}, {}, {}, "Zo\x89 ?", {}},
     "panelset: --from: 1 character that code page 437 lacks stored as \"?\""},
    // The note tells of the texts stored, and of nothing else.
    {"NoNoteForATextReplacedByALaterOne",
     {"--node", "2", "--user", "€uro", "--user", "Euro", "-q"},
     2,
     {true, {}, {}, "Euro", {}, {}},
     ""},
    {"NoNoteWhenDeactivated", {"--node", "2", "--from", "€uro", "--deactivate", "-q"}, 2, {false, 0, 0, "", "", 0}, ""},
    {"NoNoteForACharacterBeyondWhatIsStored",
     {"-n", "2", "-u", std::string(25, 'a') + "€", "-q"},
     2,
     {true, {}, {}, std::string(25, 'a'), {}, {}},
     ""},
    {"NoteCountsOnlyWhatIsStored",
     {"-n", "2", "-f", "€" + std::string(21, 'b') + "€€", "-q"},
     2,
     {true, {}, {}, {}, "?" + std::string(21, 'b'), {}},
     "panelset: --from: 1 character that code page 437 lacks stored as \"?\""},
    // A text of any length is cut to what its field stores, however spelt.
    {"LongTextsAsNextArguments",
     {"--node", "2", "--user", LongUser, "--from", LongFrom, "-q"},
     2,
     {true, {}, {}, UserKept, FromKept, {}},
     ""},
    {"LongTextsAfterEquals",
     {"--node", "2", "--user=" + LongUser, "--from=" + LongFrom, "-q"},
     2,
     {true, {}, {}, UserKept, FromKept, {}},
     ""},
    {"LongTextsAttachedToTheLetter",
     {"-n2", "-u" + LongUser, "-qf" + LongFrom},
     2,
     {true, {}, {}, UserKept, FromKept, {}},
     ""},
    {"LongTextsAfterTheLetter",
     {"-n", "2", "-u", LongUser, "-f", LongFrom, "-q"},
     2,
     {true, {}, {}, UserKept, FromKept, {}},
     ""},
};

class CodePage437 : public ::testing::TestWithParam<LackingCase> {};

// The update is expected to succeed although characters are lost: the note is information and does
// not change the exit code.
TEST_P(CodePage437, LackingCharactersAreQuestionMarksAndSaidSo) {
    const LackingCase& c = GetParam();
    Scene scene;
    Program().Lay(scene);
    const Bytes before = scene.NodeInfo();

    const Outcome run = Program().Run(scene, c.Args);

    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    // Each case in the table asks for a quiet run, so the note is the only output there can be.
    EXPECT_EQ(run.Stdout, "");
    // The line end is added only to a note that exists; otherwise an empty expectation would turn
    // into a blank line.
    EXPECT_EQ(run.Stderr, c.Note.empty() ? "" : c.Note + Program().LineEnd());
    // Comparing with a changed copy of the old file checks the named node and all other bytes at
    // once, and a failure prints the offsets that differ.
    EXPECT_EQ(fixtures::DifferingOffsets(support::WithChange(before, c.Node, c.Change), scene.NodeInfo()),
              std::vector<std::size_t>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, CodePage437, ::testing::ValuesIn(LackingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace panelset::targets
