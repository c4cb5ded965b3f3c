// panelset.exe's line on standard error: one line of plain words whenever a
// run ends without an update, naming DOS names as Windows does; nothing on a
// success, a quiet success or the usage screen asked for.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <unistd.h>

#include "tests/support/line_pattern.h"
#include "tests/support/programs.h"
#include "tests/wine/wine_harness.h"

namespace panelset::wine {
namespace {

using namespace std::chrono_literals;
using fixtures::BuildMakewild;
using fixtures::BuildNodeInfo;
using fixtures::MakewildPlan;
using fixtures::SampleNodes;

// MAKEWILD.DAT and NODEINFO.DAT (8 nodes) in the scratch root, which also
// holds NODEINFO.DAT unless the plan says otherwise.
struct Scene {
    ScratchDir Dir;
    MakewildPlan Config;
    std::string WorkDir;  // relative to the root
    std::map<std::string, std::string> Env;

    Scene() { Config.NodeInfoDir = WindowsPath(Dir, "", true); }
    void Write() const {
        Dir.Write("MAKEWILD.DAT", BuildMakewild(Config));
        Dir.Write("NODEINFO.DAT", BuildNodeInfo(SampleNodes(8)));
    }
    std::string Win(const std::string& relative) const { return WindowsPath(Dir, relative, false); }
};

// The expected line with "<n>" for a number and "<any>" for the rest of it.
std::regex Pattern(const std::string& line) { return support::LinePattern(line, "\r\n"); }

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct WordsCase {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
    std::function<void(Scene&)> Setup;
    std::function<std::string(const Scene&)> Line;
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.Name; }

void Plain(Scene& scene) { scene.Write(); }

const WordsCase WordsCases[] = {
    {"FileNotFound",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) { s.Dir.Write("MAKEWILD.DAT", BuildMakewild(s.Config)); },
     [](const Scene& s) {
         return "panelset: cannot open " + s.Win("NODEINFO.DAT") + ": file not found (tried 101 times)";
     }},
    {"PathNotFound",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         s.Config.NodeInfoDir = WindowsPath(s.Dir, "NOWHERE", true);
         s.Write();
     },
     [](const Scene& s) {
         return "panelset: cannot open " + s.Win("NOWHERE\\NODEINFO.DAT") + ": path not found (tried 101 times)";
     }},
    {"AccessDenied",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         s.Dir.Write("MAKEWILD.DAT", BuildMakewild(s.Config));
         s.Dir.MakeDir("NODEINFO.DAT");
     },
     [](const Scene& s) {
         return "panelset: cannot open " + s.Win("NODEINFO.DAT") + ": access denied (tried 101 times)";
     }},
    // The current directory, then PATH: wine puts WINEPATH first.
    {"MakewildNowhere",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         s.Write();
         s.Dir.MakeDir("WORK");
         s.Dir.MakeDir("DOS");
         s.WorkDir = "WORK";
         s.Env["WINEPATH"] = s.Win("DOS");
     },
     [](const Scene& s) {
         return "panelset: cannot find MAKEWILD.DAT; searched " + s.Win("WORK") + ", " + s.Win("DOS") + ", <any>";
     }},
    {"UnsupportedVersion",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         s.Config.VersionText = "3";
         s.Write();
     },
     // The program names MAKEWILD.DAT by the current directory as DOS
     // shows it: in upper case.
     [](const Scene& s) { return "panelset: " + Upper(s.Win("MAKEWILD.DAT")) + ": Unsupported MAKEWILD version: 3"; }},
    {"NodeNotSetUp",
     {"/N=20", "/Q"},
     3,
     Plain,
     [](const Scene& s) {
         return "panelset: node 20 is not set up by the host: " + s.Win("NODEINFO.DAT") +
                " holds 8 node records (nodes 0 to 7); let Wildcat! initialise the node first";
     }},
    {"NumberTooLarge",
     {"/N=40000"},
     1,
     Plain,
     [](const Scene&) { return std::string("panelset: a number on the command line is too large for its field"); }},
    // A relative DOS name is shown with the full Windows name it stands for.
    {"ResponseFileUnreadable",
     {"@RESP.DIR"},
     1,
     [](Scene& s) {
         s.Write();
         s.Dir.MakeDir("RESP.DIR");
     },
     [](const Scene& s) {
         return "panelset: cannot read the response file RESP.DIR (" + s.Win("RESP.DIR") +
                " on this host): access refused";
     }},
    // A log that cannot be written is told, whatever the screen shows.
    {"LogCannotBeWritten",
     {"/N=1", "/Q"},
     1,
     [](Scene& s) {
         s.Dir.Write("MAKEWILD.DAT", BuildMakewild(s.Config));
         s.Dir.MakeDir("PANELSET.ERR");
     },
     [](const Scene& s) {
         return "panelset: cannot open " + s.Win("NODEINFO.DAT") +
                ": file not found (tried 101 times); the error log "
                "PANELSET.ERR (" +
                s.Win("PANELSET.ERR") + " on this host) could not be written: access denied";
     }},
    {"NoNodeSwitch",
     {"/X=1"},
     2,
     Plain,
     [](const Scene&) { return std::string("panelset: the command line has no /N= (the node number, 0-250)"); }},
    {"NodeOutOfRange",
     {"/N=251"},
     2,
     Plain,
     [](const Scene&) { return std::string("panelset: node number 251 is outside 0-250"); }},
};

class FailureWords : public testing::TestWithParam<WordsCase> {};

TEST_P(FailureWords, OneLineNamesWhatFailed) {
    const WordsCase& c = GetParam();
    Scene scene;
    c.Setup(scene);
    const RunResult run = RunPanelset(c.Args, scene.Dir.Path(scene.WorkDir), scene.Env);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Stdout;
    const std::string line = c.Line(scene);
    EXPECT_TRUE(std::regex_match(run.FailureLine, Pattern(line))) << "stderr: " << run.Stderr << "\nwanted: " << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureWords, testing::ValuesIn(WordsCases),
                         [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.Name); });

TEST(FailureWordsStream, NothingWhenTheRunSucceedsOrHelpIsAskedFor) {
    Scene scene;
    scene.Write();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/N=1", "/U=SHOWN"}, std::vector<std::string>{"/N=2", "/U=QUIET", "/Q"},
          std::vector<std::string>{}}) {
        const RunResult run = RunPanelset(args, scene.Dir.Root());
        EXPECT_EQ(run.ExitCode, 0) << args.size();
        EXPECT_EQ(run.Stderr, "") << args.size();
    }
}

// Another node keeps record 0 locked for longer than the retries last.
TEST(FailureWordsStream, LockThatOutlastsTheRetries) {
    Scene scene;
    scene.Write();
    Launch launch;
    launch.Args = {WineProgram(), LockerExe(), "NODEINFO.DAT", "0", "241", "15000", "LOCKED.FLG"};
    launch.WorkDir = scene.Dir.Root();
    Running holder = Start(launch);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!scene.Dir.Exists("LOCKED.FLG") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(scene.Dir.Exists("LOCKED.FLG")) << "the lock holder did not start";
    const RunResult run = RunPanelset({"/N=1", "/U=REFUSED", "/Q"}, scene.Dir.Root());
    holder.Signal(SIGKILL);
    Wait(holder, 5);
    EXPECT_EQ(run.ExitCode, 1);
    const std::string line = "panelset: another program holds the records of " + scene.Win("NODEINFO.DAT") +
                             " (lock violation); gave up after 101 attempts over <n> seconds";
    EXPECT_TRUE(std::regex_match(run.FailureLine, Pattern(line))) << run.Stderr;
}

// In a console the line comes after the program's last screen output, on
// the row below it.
TEST(FailureWordsStream, ConsoleShowsTheLineBelowTheScreen) {
    if (TmuxProgram().empty()) SKIP_OUTSIDE_CI("tmux (Debian package tmux) is missing; console runs not tested");
    Scene scene;
    scene.Write();
    TerminalSession terminal(25, 80);
    terminal.Start(scene.Dir.Root(), {WineProgram(), PanelsetExe(), "/N=300"});
    ASSERT_EQ(terminal.WaitForExit(30s), 2);
    const std::vector<std::string> screen = terminal.Screen();
    const auto usage = std::find_if(screen.begin(), screen.end(), [](const std::string& row) {
        return row.find("PANELSET Calling Syntax:") != std::string::npos;
    });
    const auto line = std::find_if(screen.begin(), screen.end(), [](const std::string& row) {
        return row.rfind("panelset: node number 300 is outside 0-250", 0) == 0;
    });
    ASSERT_NE(line, screen.end()) << testing::PrintToString(screen);
    EXPECT_LT(usage, line) << testing::PrintToString(screen);
}

// A host call on NODEINFO.DAT that fails with a device's errno under the
// Windows program (strace makes it fail): wine reports it as a Windows
// error, and the line gives that very error in its own words, a device
// error by its name ("drive not ready"), never as any device error at all.
TEST(FailureWordsStream, DeviceErrorsInTheirOwnWords) {
    const std::string strace = support::FindTool("strace");
    if (strace.empty())
        SKIP_OUTSIDE_CI("strace (Debian package strace) is missing; the device error is not tested under wine");
    if (const support::ToolTrial trial = support::TryStrace(strace); !trial.Works)
        SKIP_OUTSIDE_CI("strace cannot trace here: " << trial.Words);
    struct DeviceCase {
        const char* Calls;
        const char* Errno;
        const char* Words;
    };
    const DeviceCase cases[] = {
        {"read,pread64", "EIO", "cannot read <file>: device error: drive not ready"},
        {"read,pread64", "ENOMEDIUM", "cannot read <file>: device error: drive not ready"},
        {"write,pwrite64", "EIO", "cannot write <file>: device error: drive not ready"},
        // Not device errors to wine: said as what they are.
        {"write,pwrite64", "EROFS", "cannot write <file>: access denied"},
        {"write,pwrite64", "ENOSPC", "cannot write <file>: disk full"},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(std::string(c.Calls) + " " + c.Errno);
        Scene scene;
        scene.Write();
        // The first program of a wine server's session starts wine's services,
        // which would run on under strace -f and hold the run open: an untraced
        // run starts them first.
        Launch warmUp;
        warmUp.Args = {WineProgram(), PanelsetExe(), "/N=1", "/Q"};
        warmUp.WorkDir = scene.Dir.Root();
        ASSERT_EQ(wine::Run(warmUp).ExitCode, 0);
        scene.Write();
        Launch launch;
        launch.Args = {strace,
                       "-f",
                       "-qq",
                       "-o",
                       "/dev/null",
                       "-P",
                       scene.Dir.Path("NODEINFO.DAT"),
                       "-e",
                       std::string("trace=") + c.Calls,
                       "-e",
                       std::string("inject=") + c.Calls + ":error=" + c.Errno,
                       WineProgram(),
                       PanelsetExe(),
                       "/N=1",
                       "/U=NEVER",
                       "/Q"};
        launch.WorkDir = scene.Dir.Root();
        const RunResult run = wine::Run(launch);
        EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
        std::string words = c.Words;
        words.replace(words.find("<file>"), 6, scene.Win("NODEINFO.DAT"));
        EXPECT_EQ(run.FailureLine, "panelset: " + words + " (tried 101 times)\r\n") << run.Stderr;
    }
}

}  // namespace
}  // namespace panelset::wine
