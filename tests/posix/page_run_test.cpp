// The real program with its output in a pipe, where the drive table decides
// which files it finds.
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/posix/screen_reader.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace panelset::posix {
namespace {

struct PageRun {
    std::string Output;
    int ExitCode = -1;
};

// `environment` changes the run's environment: a value sets a variable,
// none removes it.  The output is standard output and standard error
// together: a failed run prints its page on standard error.
PageRun RunIn(const std::string& directory, const std::string& driveC, const std::vector<std::string>& arguments,
              std::map<std::string, std::optional<std::string>> environment = {}) {
    support::ProcessSpec childSpec;
    childSpec.Argv = {PANELSET_BINARY};
    childSpec.Argv.insert(childSpec.Argv.end(), arguments.begin(), arguments.end());
    childSpec.WorkDir = directory;
    childSpec.EnvChanges = std::move(environment);
    childSpec.EnvChanges.emplace("NO_COLOR", std::nullopt);
    childSpec.EnvChanges["PANELSET_DRIVE_C"] = driveC;
    childSpec.StderrToStdout = true;
    const support::ProcessResult ran = support::RunProcess(childSpec);
    return {ran.Stdout, ran.ExitCode};
}

void MakeHost(const std::string& directory, const std::string& nodeInfoDir) {
    support::ProcessSpec make;
    make.Argv = {MKBBS_BINARY, directory, "--nodeinfo-dir", nodeInfoDir};
    make.StdoutPath = "/dev/null";
    ASSERT_EQ(support::RunProcess(make).ExitCode, 0);
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(PageRun, OutsideEveryDriveTheCurrentDirectoryIsTheRootOfC) {
    support::ScratchDir tree{"posix"};
    MakeHost(tree.Path("c"), "C:\\");
    MakeHost(tree.Path("elsewhere"), "C:\\");  // the host's own directory: not on any drive
    const std::string before = Contents(tree.Path("elsewhere/NODEINFO.DAT"));
    const PageRun run = RunIn(tree.Path("elsewhere"), tree.Path("c"), {"/N=1", "/U=ROOTED"});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(Contents(tree.Path("c/NODEINFO.DAT")).find("ROOTED"), std::string::npos);
    EXPECT_EQ(Contents(tree.Path("elsewhere/NODEINFO.DAT")), before);
}

TEST(PageRun, ACurrentDirectoryTooDeepForDosIsNotTakenForAnother) {
    // DOS names a current directory in at most 63 bytes.  Deeper, the
    // program must not fall back on another directory (here the root, which
    // holds a host of its own) and update the wrong node file.
    support::ScratchDir tree{"posix"};
    std::string deep = "WC";
    while (deep.size() <= 63) deep = "ABCDEFGHIJ/" + deep;
    MakeHost(tree.Path(deep), "C:\\");
    MakeHost(tree.Root(), "C:\\");
    const std::string rootBefore = Contents(tree.Path("NODEINFO.DAT"));
    const PageRun run = RunIn(tree.Path(deep), tree.Root(), {"/N=1", "/U=DEEP"});
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("Unable to locate MAKEWILD.DAT"), std::string::npos) << run.Output;
    EXPECT_EQ(Contents(tree.Path("NODEINFO.DAT")), rootBefore);
}

TEST(PageRun, ACurrentDirectoryBeyondTheUsualLengthOnTheHostIsFollowed) {
    // The host's name of the current directory can be far longer than the
    // DOS one when drive C is mapped deep: the program asks for it again
    // with more room rather than take another directory.
    support::ScratchDir tree{"posix"};
    std::string drive = "C";
    while (drive.size() < 400) drive += "/ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    MakeHost(tree.Path(drive + "/WC"), "C:\\WC\\");
    const PageRun run = RunIn(tree.Path(drive + "/WC"), tree.Path(drive), {"/N=1", "/U=LONGPATH"});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(Contents(tree.Path(drive + "/WC/NODEINFO.DAT")).find("LONGPATH"), std::string::npos);
}

TEST(PageRun, DrivesOtherThanCExistOnlyWhenMapped) {
    support::ScratchDir tree{"posix"};
    MakeHost(tree.Path("bbs/WC"), "D:\\WC\\");
    support::ProcessSpec mapped;
    mapped.Argv = {PANELSET_BINARY, "/N=1", "/U=ONDRIVED", "/Q"};
    mapped.WorkDir = tree.Path("bbs/WC");
    mapped.EnvChanges["PANELSET_DRIVE_D"] = tree.Path("bbs");
    EXPECT_EQ(support::RunProcess(mapped).ExitCode, 0);
    EXPECT_NE(Contents(tree.Path("bbs/WC/NODEINFO.DAT")).find("ONDRIVED"), std::string::npos);
    // Unmapped, D:\WC\NODEINFO.DAT cannot be opened.
    const PageRun run = RunIn(tree.Path("bbs/WC"), "/", {"/N=1", "/U=NODRIVE"});
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_EQ(Contents(tree.Path("bbs/WC/NODEINFO.DAT")).find("NODRIVE"), std::string::npos);
}

// The page in the locale's character set: Latin-1 has the accented
// letters but no box characters, ASCII neither; UTF-8 has them all.
TEST(PageRun, PageIsWrittenInTheLocalesCharacterSet) {
    using Environment = std::map<std::string, std::optional<std::string>>;
    struct Case {
        const char* Name;
        Environment Changes;
        bool Utf8;
        const char* User;
    };
    const std::nullopt_t unset = std::nullopt;
    const Case cases[] = {
        {"C", {{"LC_ALL", unset}, {"LC_CTYPE", unset}, {"LANG", "C"}}, false, "User: GU?"},
        {"unset", {{"LC_ALL", unset}, {"LC_CTYPE", unset}, {"LANG", unset}}, false, "User: GU?"},
        // LC_ALL outranks LC_CTYPE, which outranks LANG.
        {"C over UTF-8", {{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C.UTF-8"}}, false, "User: GU?"},
        {"Latin-1", {{"LC_ALL", unset}, {"LC_CTYPE", "en_US.ISO-8859-1"}, {"LANG", "C.UTF-8"}}, false, "User: GU\xE9"},
        {"UTF-8", {{"LC_ALL", unset}, {"LC_CTYPE", unset}, {"LANG", "en_US.utf8"}}, true, "User: GU\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        support::ScratchDir tree{"posix"};
        MakeHost(tree.Path("WC"), "C:\\WC\\");
        // The caller's shell hands the text over in the same set.
        const std::string user = std::string(c.Name) == "Latin-1" ? "/U=Gu\xE9" : "/U=Gu\xC3\xA9";
        const PageRun run = RunIn(tree.Path("WC"), tree.Root(), {"/N=1", user}, c.Changes);
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        // No escape, and no byte that a terminal of an 8-bit set takes for
        // a control code (0x80-0x9F).
        for (char byte : run.Output) {
            const auto value = static_cast<unsigned char>(byte);
            ASSERT_TRUE(value != 0x1B && (c.Utf8 || value < 0x80 || value >= 0xA0)) << int(value);
        }
        ExpectWholeScreen(
            support::Page(run.Output, "\n", c.Utf8 ? support::Cells::Utf8 : support::Cells::Bytes).CellRows(), 24,
            c.Utf8 ? Utf8Box : AsciiBox, {"EXISTING RECORD", c.User, "NODEINFO.DAT is updated."});
    }
}

}  // namespace
}  // namespace panelset::posix
