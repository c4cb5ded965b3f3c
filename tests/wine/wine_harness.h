// Runs Windows programs under wine, in a scratch directory that the tests
// fill with sample host files, and reads back the page, the exit code and
// the files.  All runs share one wine prefix in the build folder, made once
// per test run by the setup test.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/ci_mode.h"
#include "tests/support/page.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tools/bbs_fixtures.h"

namespace panelset::wine {

using fixtures::Bytes;

// A scratch directory holds each test's host; wine shows it through its
// drive Z:, which is "/".
using support::ScratchDir;
std::string WindowsPath(const ScratchDir& dir, const std::string& relative, bool closing);

struct RunResult {
    int ExitCode = -1;   // -1 when killed or not started
    std::string Stdout;  // as written
    std::string Stderr;  // wine's own complaints, for the failure message
    // The page: on standard output, or on standard error ahead of the
    // failure line when a run without a console fails.
    std::string PageText;
    std::string FailureLine;  // standard error from the program's words on, "" when none
    std::chrono::steady_clock::time_point Started, Ended;
};

// The rows of a page that a Windows program wrote with CR LF line ends.
using support::Page;
std::vector<std::string> PageRows(const std::string& output);

struct Launch {
    std::vector<std::string> Args;  // the program and its arguments
    std::string WorkDir;
    std::map<std::string, std::string> ExtraEnv;  // on top of wine's own
    int TimeoutSeconds = 60;
};

// Starts a program; Wait collects its output and exit code.  A program
// left running when its Running goes is killed.
using Running = support::Process;
Running Start(const Launch& launch);
RunResult Wait(Running& running, int timeoutSeconds = 60);
RunResult Run(const Launch& launch);

// The environment every wine run gets: the prefix, no debug chatter, no
// offers to install Mono or Gecko, UTF-8 file names.
std::map<std::string, std::string> WineEnvironment();

std::string WineProgram();      // "" when wine is not installed
std::string PanelsetExe();      // the program under test
std::string LockerExe();        // the test's own lock holder
std::string ControlProbeExe();  // the backend's Ctrl-C handling without the core
std::string LinuxPanelset();    // the Linux build of the same core

// panelset.exe under wine with these arguments, in `workDir`.
RunResult RunPanelset(const std::vector<std::string>& args, const std::string& workDir,
                      std::map<std::string, std::string> extraEnv = {});

// A terminal of its own (tmux, on a private server) in which wine gives a
// program a console: the screen is read back as the user would see it, and
// keys are typed into it.
class TerminalSession {
public:
    TerminalSession(int rows, int columns);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Runs the program and its arguments in `workDir`; its exit code goes
    // to a file there.
    void Start(const std::string& workDir, const std::vector<std::string>& command);
    std::vector<std::string> Screen() const;
    // The screen with all the lines that scrolled off above it.
    std::vector<std::string> ScreenAndHistory() const;
    // The same with the colours as the terminal's escape sequences.
    std::vector<std::string> ScreenInColour() const;
    bool WaitForText(const std::string& text, std::chrono::milliseconds limit) const;
    // The exit code, -1 when the program has not ended within `limit`.
    int WaitForExit(std::chrono::milliseconds limit) const;
    void SendKeys(const std::string& keys) const;

private:
    RunResult Tmux(std::vector<std::string> args) const;
    std::string socket_;
    std::string exitFile_;
    int rows_, columns_;
};

std::string TmuxProgram();    // "" when tmux is not installed
std::string PythonProgram();  // python3, "" when it is not installed
using ci::RunningInCi;

}  // namespace panelset::wine
