// panelset.exe's settings file (PANELSET_CONFIG) and its failures for
// scripts: a line it refuses names the file and the line, and a failure
// with no console is one line on standard error.
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/wine/wine_harness.h"

namespace panelset::wine {
namespace {

// A host whose MAKEWILD.DAT leads back to its own directory. The tests below take away one file or
// the other to make the program fail at a chosen point.
struct Scene {
    ScratchDir Dir;
    Scene() {
        fixtures::MakewildPlan plan;
        plan.NodeInfoDir = WindowsPath(Dir, "", true);
        Dir.Write("MAKEWILD.DAT", fixtures::BuildMakewild(plan));
        Dir.Write("NODEINFO.DAT", fixtures::BuildNodeInfo(fixtures::SampleNodes(8)));
    }
};

TEST(Settings, ALineRefusedNamesTheFileAndTheLine) {
    const struct {
        std::string Text;
        std::string Line;  // after the file's name
    } cases[] = {
        {"\xEF\xBB\xBF# notepad's mark\r\nbbs C:\\WC\r\n",
         ":2: not a setting: a line is \"key = value\", a comment after \"#\" or blank"},
        {"drive C = C:\\BBS\r\n",
         ":1: no drive table is read on Windows, where drive letters are real: remove \"drive C\""},
        {"log = panelset.err\r\n",
         ":1: not an absolute name: \"panelset.err\" (a name here begins with a drive, C:\\, or \\\\server)"},
    };
    Scene scene;
    // In Windows form, because the program repeats the name as it was given and the message is
    // compared whole.
    const std::string file = WindowsPath(scene.Dir, "panelset.conf", false);
    const Bytes before = scene.Dir.Read("NODEINFO.DAT");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        scene.Dir.WriteText("panelset.conf", c.Text);
        const RunResult run = RunPanelset({"--node", "1", "--user", "X", "--quiet"}, scene.Dir.Root(),
                                          {{"PANELSET_CONFIG", file}});
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Stderr, "panelset: " + file + c.Line + "\r\n");
        EXPECT_EQ(scene.Dir.Read("NODEINFO.DAT"), before);
    }
    // A settings file that is named but absent is a failure with code 2; the program must not go
    // on as if no settings had been asked for.
    const RunResult missing = RunPanelset({"--node", "1", "--quiet"}, scene.Dir.Root(),
                                          {{"PANELSET_CONFIG", WindowsPath(scene.Dir, "none.conf", false)}});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_EQ(missing.Stderr, "panelset: " + WindowsPath(scene.Dir, "none.conf", false) +
                                  ": cannot be read: the file is not there\r\n");
}

TEST(Settings, ItsBbsFolderIsTakenFromAnywhere) {
    Scene scene;
    ScratchDir elsewhere{"elsewhere"};
    // The comment and the blank line ahead of the setting must both be passed over. The folder
    // "elsewhere" has no host files, so the update can reach node 1 only through this setting.
    elsewhere.WriteText("panelset.conf", "# the BBS\r\n\r\nbbs = " + WindowsPath(scene.Dir, "", false) + "\r\n");
    const RunResult run = RunPanelset({"--node", "1", "--user", "TAKEN", "--quiet"}, elsewhere.Root(),
                                      {{"PANELSET_CONFIG", WindowsPath(elsewhere, "panelset.conf", false)}});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(fixtures::DecodeNode(scene.Dir.Read("NODEINFO.DAT"), 1).User, "TAKEN");
}

// From a pipe, the program's own command line fails in one line; the
// DOS-style line keeps its page ahead of it.
TEST(QuietFailure, IsOneLineWithoutAConsole) {
    Scene scene;
    // Without MAKEWILD.DAT both runs below get past their command lines and fail at work, hence
    // code 1 and not the 2 of a refused line.
    std::filesystem::remove(scene.Dir.Path("MAKEWILD.DAT"));
    const RunResult own = RunPanelset({"--node", "1", "--user", "X"}, scene.Dir.Root());
    EXPECT_EQ(own.ExitCode, 1);
    EXPECT_EQ(own.Stdout, "");
    ASSERT_FALSE(own.Stderr.empty());
    // The first LF must be the last character, which makes it exactly one line. The check for
    // empty has to come first: with no text, size() - 1 wraps round to npos, which is also what
    // find returns, and the two would agree.
    EXPECT_EQ(own.Stderr.find('\n'), own.Stderr.size() - 1) << own.Stderr;
    EXPECT_NE(own.Stderr.find("MAKEWILD.DAT"), std::string::npos) << own.Stderr;
    EXPECT_TRUE(scene.Dir.Exists("PANELSET.ERR"));
    const RunResult dosStyle = RunPanelset({"/N=1", "/U=X"}, scene.Dir.Root());
    EXPECT_EQ(dosStyle.ExitCode, 1);
    // PageText is used because the page may come on either stream when a run without a console
    // fails; the harness sorts that out.
    EXPECT_NE(dosStyle.PageText.find("Unable to locate MAKEWILD.DAT"), std::string::npos) << dosStyle.Stderr;
}

}  // namespace
}  // namespace panelset::wine

namespace panelset::wine {
namespace {

// -C, --log and --where of panelset.exe, run from a folder far from the BBS.
TEST(BbsFolder, RunsAsIfStartedThereAndLogsWhereAsked) {
    Scene scene;
    ScratchDir elsewhere{"elsewhere"};
    const std::string bbs = WindowsPath(scene.Dir, "", false);
    // The program starts in "elsewhere", so the update shows up in the scene's NODEINFO.DAT only
    // if -C took effect.
    RunResult run = RunPanelset({"-C", bbs, "--node", "1", "--user", "FAR AWAY", "--quiet"}, elsewhere.Root());
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(fixtures::DecodeNode(scene.Dir.Read("NODEINFO.DAT"), 1).User, "FAR AWAY");

    run = RunPanelset({"--where", "--bbs", bbs}, elsewhere.Root());
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_NE(run.Stdout.find("BBS folder: "), std::string::npos) << run.Stdout;
    // The words in brackets tell where the folder was taken from, here the option; for
    // NODEINFO.DAT below it is the directory written in MAKEWILD.DAT.
    EXPECT_NE(run.Stdout.find("(--bbs)\r\n"), std::string::npos) << run.Stdout;
    EXPECT_NE(run.Stdout.find("drives: Windows' own\r\n"), std::string::npos) << run.Stdout;
    EXPECT_NE(run.Stdout.find("MAKEWILD.DAT: "), std::string::npos) << run.Stdout;
    EXPECT_NE(run.Stdout.find("NODEINFO.DAT: " + WindowsPath(scene.Dir, "NODEINFO.DAT", false) +
                              " (named by MAKEWILD.DAT)\r\n"),
              std::string::npos)
        << run.Stdout;

    // Taking the file away makes the next run fail, so that there is something to log.
    std::filesystem::remove(scene.Dir.Path("NODEINFO.DAT"));
    run = RunPanelset({"-C", bbs, "--log", "failures.err", "--node", "1", "--quiet"}, elsewhere.Root());
    EXPECT_EQ(run.ExitCode, 1);
    // The relative log name counts from the folder the program was started in, not from the one
    // given with -C, and the BBS folder gets no PANELSET.ERR besides.
    EXPECT_TRUE(elsewhere.Exists("failures.err")) << run.Stderr;
    EXPECT_FALSE(scene.Dir.Exists("PANELSET.ERR"));
    // A folder that does not exist is refused with code 2, unlike the failure at work above, which
    // gives 1.
    run = RunPanelset({"-C", WindowsPath(elsewhere, "missing", false), "--node", "1"}, elsewhere.Root());
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Stderr.find("there is no such folder"), std::string::npos) << run.Stderr;
}

}  // namespace
}  // namespace panelset::wine
