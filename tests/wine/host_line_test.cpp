// panelset.exe's own command line: the refusals, each one line on standard
// error with nothing changed, help and version on standard output, and the
// note for a character that code page 437 lacks.
#include <gtest/gtest.h>

#include "tests/wine/wine_harness.h"

namespace panelset::wine {
namespace {

// MAKEWILD.DAT and NODEINFO.DAT in the scratch root.
struct Scene {
    ScratchDir Dir;
    // The empty relative name makes WindowsPath give the scratch root itself, so MAKEWILD.DAT
    // sends the program to the very directory that holds NODEINFO.DAT.
    Scene() {
        fixtures::MakewildPlan plan;
        plan.NodeInfoDir = WindowsPath(Dir, "", true);
        Dir.Write("MAKEWILD.DAT", fixtures::BuildMakewild(plan));
        Dir.Write("NODEINFO.DAT", fixtures::BuildNodeInfo(fixtures::SampleNodes(8)));
    }
};

// Line holds just the middle of the message; the test adds both ends. For {"-j"} the whole of
// standard error must be "panelset: --json goes with --list only; try --help" and CR LF.
struct RefusalCase {
    std::vector<std::string> Args;
    std::string Line;  // between "panelset: " and "; try --help"
};

TEST(HostLine, EveryRefusalSaysWhyAndChangesNothing) {
    const RefusalCase cases[] = {
        {{"--node", ""}, "--node \"\" is not a whole number from 0 to 250"},
        {{"-n", "1.5"}, "--node \"1.5\" is not a whole number from 0 to 250"},
        {{"--node", "1", "--baud=65536"}, "--baud \"65536\" is not a whole number from 0 to 65535"},
        {{"--node", "1", "-s", "7"}, "--status \"7\" is not a whole number from 0 to 6"},
        {{"--node", "1", "--bogus"}, "unknown option --bogus"},
        {{"-q", "--user"}, "--user needs a value"},
        {{"--node", "1", "--deactivate=no"}, "--deactivate takes no value, but was given \"no\""},
        {{"--user", "AC/DC"}, "an update needs --node (the node number, 0-250)"},
        {{"--node", "1", "/Q"}, "\"/Q\" is a DOS-style switch, which cannot stand among options"},
        {{"/N=1", "--quiet"}, "\"--quiet\" is an option, which cannot stand among DOS-style switches"},
        {{"/N=1", "-d"}, "\"-d\" is an option, which cannot stand among DOS-style switches"},
        {{"/N=1", "-u", "Bob"}, "\"-u\" is an option, which cannot stand among DOS-style switches"},
        {{"--node", "1", "-q-"}, "unknown option letter \"-\" in \"-q-\""},
        {{"--node", "1", "--user", "€", "--bogus"}, "unknown option --bogus"},
        {{"--node", "1", "--user", "AC", "DC"}, "unexpected argument \"DC\": every value follows its option"},
        {{"--list", "-d"}, "--list changes nothing and cannot go with --deactivate"},
        {{"-j"}, "--json goes with --list only"},
    };
    // One scene serves all the cases: since no refusal may write, the bytes read here must still
    // be there after the last run.
    Scene scene;
    const Bytes before = scene.Dir.Read("NODEINFO.DAT");
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.Line);
        const RunResult run = RunPanelset(c.Args, scene.Dir.Root());
        EXPECT_EQ(run.ExitCode, 2);
        // Compared as a whole, so a second message fails too. The case with "€" before --bogus
        // relies on this: the refusal must come without the note about a character that code page
        // 437 lacks.
        EXPECT_EQ(run.Stderr, "panelset: " + c.Line + "; try --help\r\n");
        EXPECT_EQ(run.Stdout, "");
    }
    // Checked once, after the loop, so a failure here does not tell which case wrote to the file;
    // run the cases singly to find it.
    EXPECT_EQ(scene.Dir.Read("NODEINFO.DAT"), before);
    EXPECT_FALSE(scene.Dir.Exists("PANELSET.ERR"));
}

TEST(HostLine, HelpAndVersionOnStandardOutput) {
    Scene scene;
    for (const char* option : {"--help", "-h"}) {
        const RunResult run = RunPanelset({option}, scene.Dir.Root());
        EXPECT_EQ(run.ExitCode, 0) << option;
        EXPECT_EQ(run.Stderr, "") << option;
        // rfind with position 0 tries the start of the text and nowhere else, so 0 means that the
        // output begins with these words. PANELSET_VERSION must be a string literal, as it is
        // joined to its neighbours at compile time.
        EXPECT_EQ(run.Stdout.rfind("panelset " PANELSET_VERSION " - ", 0), 0u) << run.Stdout;
        for (const char* topic : {"--node N", "  3  the node must first be set up by the host\r\n", "/N=n", "@FILE",
                                  "Windows' own drives", "Exit codes:", "PANELSET.TXT"})
            EXPECT_NE(run.Stdout.find(topic), std::string::npos) << topic;
        EXPECT_EQ(run.Stdout.find("PANELSET_DRIVE_"), std::string::npos) << "Linux's drive table";
    }
    for (const char* option : {"--version", "-V"}) {
        const RunResult run = RunPanelset({option}, scene.Dir.Root());
        EXPECT_EQ(run.ExitCode, 0) << option;
        EXPECT_EQ(run.Stdout, "panelset " PANELSET_VERSION "\r\n");
        EXPECT_EQ(run.Stderr, "");
    }
}

// Help that cannot be delivered says what it could not write.
TEST(HostLine, HelpAndVersionIntoAFullDiskSayWhatWasNotWritten) {
    Scene scene;
    for (auto [option, words] : {std::pair{"--help", "cannot write the help to standard output"},
                                 {"--version", "cannot write the version to standard output"}}) {
        Launch launch;
        // The shell takes the words after its script as $0, $1 and $2: wine, panelset.exe and the
        // option. Every write to /dev/full fails with "no space left", and exec puts wine in the
        // shell's place, so that the exit code is not the shell's own.
        launch.Args = {"/bin/sh", "-c", "exec \"$0\" \"$1\" \"$2\" > /dev/full", WineProgram(), PanelsetExe(), option};
        launch.WorkDir = scene.Dir.Root();
        const RunResult run = wine::Run(launch);
        EXPECT_EQ(run.ExitCode, 1) << option;
        EXPECT_NE(run.Stderr.find(words), std::string::npos) << run.Stderr;
    }
}

// A text of any length is cut to what its field stores, however spelt, and
// the note tells only of characters stored.
TEST(HostLine, LongTextsAreCutAndOnlyStoredCharactersAreNoted) {
    struct Case {
        std::vector<std::string> Args;
        std::string User, From, Stderr;
    };
    // 299 characters here and 2999 below, far beyond the 25 and 22 that the fields are expected to
    // keep. The first letter differs from the rest, so the comparison also shows that the front of
    // the text was kept.
    const std::string longUser = "U" + std::string(298, 'x');
    const std::string longFrom = "F" + std::string(2998, 'y');
    // The last case has two characters that code page 437 lacks, and neither is stored: the "€"
    // after 25 letters is the 26th character and is cut off, and "€uro" gives way to the later -f
    // "Euro". So no note is expected.
    const Case cases[] = {
        {{"--node", "2", "--user", longUser, "--from=" + longFrom, "-q"},
         longUser.substr(0, 25),
         longFrom.substr(0, 22),
         ""},
        {{"-n2", "-u" + longUser, "-f", longFrom, "-q"}, longUser.substr(0, 25), longFrom.substr(0, 22), ""},
        {{"-n", "2", "-u", std::string(25, 'a') + "€", "-f", "€uro", "-f", "Euro", "-q"},
         std::string(25, 'a'),
         "Euro",
         ""},
    };
    for (const Case& c : cases) {
        // A fresh host for each case: the first two expect the same texts in node 2, and the
        // second would pass on what the first left behind.
        Scene scene;
        const RunResult run = RunPanelset(c.Args, scene.Dir.Root());
        EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
        EXPECT_EQ(run.Stderr, c.Stderr);
        const fixtures::DecodedNode node = fixtures::DecodeNode(scene.Dir.Read("NODEINFO.DAT"), 2);
        EXPECT_EQ(node.User, c.User);
        EXPECT_EQ(node.From, c.From);
    }
}

TEST(HostLine, CharacterThatCodePage437LacksIsStoredAsAQuestionMarkAndSaidSo) {
    Scene scene;
    const RunResult run = RunPanelset({"--node", "2", "--from", "Zoë €", "--quiet"}, scene.Dir.Root());
    EXPECT_EQ(run.ExitCode, 0);
    // The count is 1, not 2: code page 437 has "ë", so only "€" is replaced.
    EXPECT_EQ(run.Stderr, "panelset: --from: 1 character that code page 437 lacks stored as \"?\"\r\n");
    const fixtures::Bytes after = scene.Dir.Read("NODEINFO.DAT");
    // Byte 0x89 is "ë" in code page 437. The space after it also ends the hex escape in this
    // literal.
    EXPECT_EQ(fixtures::DecodeNode(after, 2).From, "Zo\x89 ?");
}

}  // namespace
}  // namespace panelset::wine
