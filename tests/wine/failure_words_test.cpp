// panelset.exe's line on standard error where only Windows has it: below
// the screen in a console, and for the device errors as wine reports them.
// The words of the other failures are scenarios of tests/targets.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <unistd.h>

#include "tests/support/line_pattern.h"
#include "tests/support/programs.h"
#include "tests/targets/target.h"
#include "tests/wine/wine_harness.h"

namespace panelset::wine {
namespace {

using namespace std::chrono_literals;
using fixtures::BuildMakewild;
using fixtures::BuildNodeInfo;
using fixtures::MakewildPlan;
using fixtures::SampleNodes;

using targets::Scene;

// The scene's host files, as the target lays them: NODEINFO.DAT in WC.
Scene& Laid(Scene& scene) {
    targets::TargetUnderTest().Lay(scene);
    return scene;
}

std::string Win(const Scene& scene, const std::string& relative) { return WindowsPath(scene.Drive, relative, false); }

// In a console the line comes after the program's last screen output, on
// the row below it.
TEST(FailureWordsStream, ConsoleShowsTheLineBelowTheScreen) {
    if (TmuxProgram().empty()) SKIP_OUTSIDE_CI("tmux (Debian package tmux) is missing; console runs not tested");
    Scene scene;
    Laid(scene);
    TerminalSession terminal(25, 80);
    terminal.Start(scene.Drive.Path("WC"), {WineProgram(), PanelsetExe(), "/N=300"});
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
        bool Retried;  // a device error is tried again; a refusal answers at once
    };
    const DeviceCase cases[] = {
        {"read,pread64", "EIO", "cannot read <file>: device error: drive not ready", true},
        {"read,pread64", "ENOMEDIUM", "cannot read <file>: device error: drive not ready", true},
        {"write,pwrite64", "EIO", "cannot write <file>: device error: drive not ready", true},
        // Not device errors to wine: said as what they are.
        {"write,pwrite64", "EROFS", "cannot write <file>: access denied", false},
        {"write,pwrite64", "ENOSPC", "cannot write <file>: disk full", false},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(std::string(c.Calls) + " " + c.Errno);
        Scene scene;
        Laid(scene);
        // The first program of a wine server's session starts wine's services,
        // which would run on under strace -f and hold the run open: an untraced
        // run starts them first.
        Launch warmUp;
        warmUp.Args = {WineProgram(), PanelsetExe(), "/N=1", "/Q"};
        warmUp.WorkDir = scene.Drive.Path("WC");
        ASSERT_EQ(wine::Run(warmUp).ExitCode, 0);
        Laid(scene);
        Launch launch;
        launch.Args = {strace,
                       "-f",
                       "-qq",
                       "-o",
                       "/dev/null",
                       "-P",
                       scene.Drive.Path("WC/NODEINFO.DAT"),
                       "-e",
                       std::string("trace=") + c.Calls,
                       "-e",
                       std::string("inject=") + c.Calls + ":error=" + c.Errno,
                       WineProgram(),
                       PanelsetExe(),
                       "/N=1",
                       "/U=NEVER",
                       "/Q"};
        launch.WorkDir = scene.Drive.Path("WC");
        const RunResult run = wine::Run(launch);
        EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
        std::string words = c.Words;
        words.replace(words.find("<file>"), 6, Win(scene, "WC/NODEINFO.DAT"));
        EXPECT_EQ(run.FailureLine, "panelset: " + words + (c.Retried ? " (tried 101 times)" : "") + "\r\n")
            << run.Stderr;
    }
}

}  // namespace
}  // namespace panelset::wine
