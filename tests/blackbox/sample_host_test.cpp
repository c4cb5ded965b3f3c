// The sample-host maker as a user runs it: what it stores, what it refuses,
// and that it never writes outside its folder through a link.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/blackbox/host.h"
#include "tests/support/process.h"

namespace panelset::blackbox {
namespace {

namespace fs = std::filesystem;

struct MakerRun {
    int ExitCode = -1;
    std::string Output;  // standard output and error
};

// The maker in a bare environment of the given locale, stopped after 10 s
// so that a maker caught on a FIFO fails the test instead of holding it.
MakerRun RunMaker(const std::vector<std::string>& args, const std::string& locale = "C.UTF-8") {
    support::ProcessSpec childSpec;
    childSpec.Argv = {MkbbsBinary()};
    childSpec.Argv.insert(childSpec.Argv.end(), args.begin(), args.end());
    childSpec.Env = {{{"PATH", "/usr/bin:/bin"}, {"LANG", locale}}};
    childSpec.StderrToStdout = true;
    const support::ProcessResult ran = support::RunProcess(childSpec, std::chrono::seconds(10));
    return {ran.ExitCode, ran.Stdout};
}

// A folder that others can write to may hold a link in the place of either
// file: the file it points at, anywhere, keeps its bytes, a dangling one
// makes nothing, and the folder is left as it was.
TEST(SampleHost, NeverWritesThroughASymbolicLink) {
    struct LinkCase {
        const char* Name;
        const char* Linked;  // the file whose name is the link
        bool Dangling;
    };
    for (const LinkCase& c : {LinkCase{"MAKEWILD.DAT to a file", "MAKEWILD.DAT", false},
                              LinkCase{"NODEINFO.DAT to a file", "NODEINFO.DAT", false},
                              LinkCase{"a dangling NODEINFO.DAT", "NODEINFO.DAT", true}}) {
        SCOPED_TRACE(c.Name);
        ScratchDir outside, host;
        outside.WriteText("precious", "not the maker's\n");
        host.MakeDir("WC");
        const std::string target = outside.Path(c.Dangling ? "made-by-the-link" : "precious");
        ASSERT_EQ(symlink(target.c_str(), host.Path(std::string("WC/") + c.Linked).c_str()), 0);

        const MakerRun run = RunMaker({host.Path("WC")});
        EXPECT_EQ(run.ExitCode, 1) << run.Output;
        EXPECT_NE(run.Output.find(std::string("WC/") + c.Linked + " is a symbolic link; nothing written"),
                  std::string::npos)
            << run.Output;
        EXPECT_EQ(outside.ReadText("precious"), "not the maker's\n");
        EXPECT_FALSE(fs::exists(outside.Path("made-by-the-link")));
        EXPECT_EQ(std::distance(fs::directory_iterator(host.Path("WC")), fs::directory_iterator()), 1);
    }
}

// A FIFO in the place of NODEINFO.DAT is refused at once, never waited on.
TEST(SampleHost, RefusesAFifoWithoutWaiting) {
    ScratchDir host;
    host.MakeDir("WC");
    ASSERT_EQ(mkfifo(host.Path("WC/NODEINFO.DAT").c_str(), 0600), 0);
    const MakerRun run = RunMaker({host.Path("WC")});
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("WC/NODEINFO.DAT is not a plain file; nothing written"), std::string::npos) << run.Output;
}

// The heading is stored in code page 437, a byte for each character given
// in the locale's set, and its limit counts characters.
TEST(SampleHost, HeadingIsStoredInCodePage437) {
    struct HeadingCase {
        const char* Locale;
        std::string Given;
        std::string Stored;  // "" for a refusal
        const char* Refusal;
    };
    const std::string thirtyAccents = [] {
        std::string text;
        for (int i = 0; i < 30; ++i) text += "\xC3\xA9";
        return text;
    }();
    const HeadingCase cases[] = {
        {"C.UTF-8", "Caf\xC3\xA9 \xE2\x95\x90 Ni\xC3\xB1o", "Caf\x82 \xCD Ni\xA4o", ""},
        {"C.UTF-8", thirtyAccents, std::string(30, '\x82'), ""},
        {"C.UTF-8", thirtyAccents + "x", "", "--heading takes at most 30 characters"},
        {"C.UTF-8", "Price \xE2\x82\xAC 5", "", "--heading holds a character that code page 437 lacks"},
        {"C.UTF-8", "Caf\xE9", "", "--heading holds a character that code page 437 lacks"},
        {"en_US.ISO-8859-1", "Caf\xE9", "Caf\x82", ""},
        {"C", "Caf\xE9", "", "--heading holds a character that code page 437 lacks"},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(std::string(c.Locale) + " " + c.Given);
        ScratchDir host;
        const MakerRun run = RunMaker({host.Path("WC"), "--heading", c.Given}, c.Locale);
        if (c.Stored.empty()) {
            EXPECT_EQ(run.ExitCode, 1) << run.Output;
            EXPECT_NE(run.Output.find(c.Refusal), std::string::npos) << run.Output;
            EXPECT_FALSE(host.Exists("WC/MAKEWILD.DAT"));
        } else {
            EXPECT_EQ(run.ExitCode, 0) << run.Output;
            EXPECT_EQ(fixtures::DecodeMakewild(host.Read("WC/MAKEWILD.DAT"), 4).HeadingText, c.Stored);
        }
    }
}

// The program shows the heading as it was typed.
TEST(SampleHost, HeadingShowsAsGiven) {
    ScratchDir drive;
    ASSERT_EQ(RunMaker({drive.Path("WC"), "--heading", "Caf\xC3\xA9 M\xC3\xBCnchen"}).ExitCode, 0);
    RunOptions options{drive.Path("WC"),
                       {{"PANELSET_DRIVE_C", drive.Root()}, {"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}}};
    const RunResult run = RunProgram({"/N=1", "/U=X"}, options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_NE(run.Screen.Inside(6).find("Caf\xC3\xA9 M\xC3\xBCnchen"), std::string::npos) << run.Stdout;
}

// --nodes 0 is a host whose NODEINFO.DAT is record 0 alone: no node is set up.
TEST(SampleHost, NoNodesLeavesRecordZeroAlone) {
    ScratchDir drive;
    ASSERT_EQ(RunMaker({drive.Path("WC"), "--nodes", "0"}).ExitCode, 0);
    EXPECT_EQ(drive.Read("WC/NODEINFO.DAT").size(), 241u);
    RunOptions options{drive.Path("WC"), {{"PANELSET_DRIVE_C", drive.Root()}, {"PATH", "/usr/bin:/bin"}}};
    EXPECT_EQ(RunProgram({"/N=0", "/Q"}, options).ExitCode, 3);
}

// The layout of MAKEWILD.DAT is --layout; --version is the program's
// version, and refuses the layout number it once took rather than end with
// "done" and no host.
TEST(SampleHost, LayoutAndVersionAreTwoOptions) {
    ScratchDir host;
    ASSERT_EQ(RunMaker({host.Path("WC"), "--layout", "3"}).ExitCode, 0);
    EXPECT_EQ(fixtures::DecodeMakewild(host.Read("WC/MAKEWILD.DAT"), 3).VersionText, "3.90");

    const MakerRun version = RunMaker({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Output, "mkbbs " PANELSET_VERSION "\n");

    ScratchDir other;
    const MakerRun old = RunMaker({other.Path("WC"), "--version", "3"});
    EXPECT_EQ(old.ExitCode, 1);
    EXPECT_NE(old.Output.find("the layout is --layout 3"), std::string::npos) << old.Output;
    EXPECT_FALSE(other.Exists("WC/MAKEWILD.DAT"));
}

}  // namespace
}  // namespace panelset::blackbox
