/*
 * Turns a Launch into a child process with a fixed wine environment, waits for it under a time
 * limit and sorts its output into a RunResult. Start and Wait are the two halves of Run, for tests
 * that must act while the program is running. TerminalSession is built on the same Run: each of
 * its operations is a short tmux command sent to a private server, which keeps the console alive
 * between calls. Its Start must come before the screen or the exit code is read, since it creates
 * the session and sets the exit file's name.
 */
#include "tests/wine/wine_harness.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/process.h"
#include "tests/support/programs.h"

namespace panelset::wine {

// An empty `relative` stands for the scratch directory itself; `closing` is handed on to DosName.
std::string WindowsPath(const ScratchDir& dir, const std::string& relative, bool closing) {
    return support::DosName('Z', relative.empty() ? dir.Root() : dir.Path(relative), closing);
}

std::vector<std::string> PageRows(const std::string& output) { return Page(output, "\r\n").Rows(); }

std::map<std::string, std::string> WineEnvironment() {
    std::map<std::string, std::string> env;
    env["HOME"] = std::getenv("HOME") ? std::getenv("HOME") : "/root";
    env["PATH"] = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    env["WINEPREFIX"] = WINE_PREFIX_DIR;
    env["WINEDEBUG"] = "-all";
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml=";
    env["LANG"] = "C.UTF-8";
    return env;
}

std::string WineProgram() { return support::FindTool("wine"); }
std::string PanelsetExe() { return PANELSET_EXE_PATH; }
std::string LockerExe() { return LOCKER_EXE_PATH; }
std::string ControlProbeExe() { return CONTROL_PROBE_EXE_PATH; }
std::string LinuxPanelset() { return LINUX_PANELSET_PATH; }

Running Start(const Launch& launch) {
    support::ProcessSpec childSpec;
    childSpec.Argv = launch.Args;
    childSpec.WorkDir = launch.WorkDir;
    childSpec.Env = WineEnvironment();
    // Set after wine's own variables, so a test's value wins where both have the same name.
    for (auto& [name, value] : launch.ExtraEnv) (*childSpec.Env)[name] = value;
    childSpec.StdoutThroughPipe = true;
    // Its own process group, so that a timeout ends wine and its children.
    childSpec.OwnProcessGroup = true;
    return Running(childSpec);
}

RunResult Wait(Running& running, int timeoutSeconds) {
    const support::ProcessResult ran = running.Wait(std::chrono::seconds(timeoutSeconds));
    RunResult result;
    result.Started = ran.Began;
    result.Ended = ran.Ended;
    result.ExitCode = ran.ExitCode;
    result.Stdout = ran.Stdout;
    result.Stderr = ran.Stderr;
    // Works on the complete texts, so it can run only after the process has been waited for.
    const support::ShownRun shown = support::WhatTheRunShowed(result.Stdout, result.Stderr, result.ExitCode);
    result.FailureLine = shown.FailureLine;
    result.PageText = shown.PageText;
    return result;
}

RunResult Run(const Launch& launch) {
    // The Running lives until this function returns, so a program that outlasts its time limit
    // does not survive the call.
    Running running = Start(launch);
    return Wait(running, launch.TimeoutSeconds);
}

RunResult RunPanelset(const std::vector<std::string>& args, const std::string& workDir,
                      std::map<std::string, std::string> extraEnv) {
    Launch launch;
    launch.Args = {WineProgram(), PanelsetExe()};
    launch.Args.insert(launch.Args.end(), args.begin(), args.end());
    launch.WorkDir = workDir;
    launch.ExtraEnv = std::move(extraEnv);
    return Run(launch);
}

std::string TmuxProgram() { return support::FindTool("tmux"); }
std::string PythonProgram() { return support::FindTool("python3"); }

using support::ShellQuoted;

TerminalSession::TerminalSession(int rows, int columns) : rows_(rows), columns_(columns) {
    static int sessions = 0;
    // The process id keeps test programs that run side by side apart, and the counter the sessions
    // within one of them: the second session of process 4711 is "panelset-wine-4711-2".
    socket_ = "panelset-wine-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
}

// Ends the private server and with it the shell that Start left sleeping. The result is ignored,
// so a session that was never started does no harm here.
TerminalSession::~TerminalSession() { Tmux({"kill-server"}); }

RunResult TerminalSession::Tmux(std::vector<std::string> args) const {
    Launch launch;
    // The socket option has to stand ahead of the tmux command. The first command also starts the
    // server, which passes on this environment, so programs in the terminal use the same wine
    // prefix.
    launch.Args = {TmuxProgram(), "-L", socket_};
    launch.Args.insert(launch.Args.end(), args.begin(), args.end());
    launch.WorkDir = "/";
    launch.TimeoutSeconds = 20;
    return Run(launch);
}

void TerminalSession::Start(const std::string& workDir, const std::vector<std::string>& command) {
    // Each word is quoted, so spaces and shell characters reach the program unchanged. If the cd
    // fails, the program does not run and the code written is that of cd.
    std::string line = "cd " + ShellQuoted(workDir) + " &&";
    for (const std::string& word : command) line += " " + ShellQuoted(word);
    exitFile_ = workDir + "/.exit-code";
    // The shell stays after the program, so the screen stays to be read.
    line += "; echo $? > " + ShellQuoted(exitFile_) + "; sleep 600";
    Tmux({"new-session", "-d", "-x", std::to_string(columns_), "-y", std::to_string(rows_), line});
}

// tmux ends the rows it captures with LF.
std::vector<std::string> TerminalSession::Screen() const { return Page(Tmux({"capture-pane", "-p"}).Stdout).Rows(); }

std::vector<std::string> TerminalSession::ScreenAndHistory() const {
    return Page(Tmux({"capture-pane", "-p", "-S", "-"}).Stdout).Rows();
}

std::vector<std::string> TerminalSession::ScreenInColour() const {
    return Page(Tmux({"capture-pane", "-e", "-p"}).Stdout).Rows();
}

bool TerminalSession::WaitForText(const std::string& text, std::chrono::milliseconds limit) const {
    // The loop looks once before it checks the time, even with a limit of 0. Text is sought row by
    // row, so words that wrap onto a second row are not found.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        for (const std::string& row : Screen())
            if (row.find(text) != std::string::npos) return true;
        usleep(50 * 1000);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

int TerminalSession::WaitForExit(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        const Bytes code = fixtures::ReadWholeFile(exitFile_);
        // The shell creates the file before echo fills it, so an empty file means "not yet". The
        // LF marks the number as complete, and atoi stops there: "2" and LF gives 2. A shell's
        // exit codes run from 0 to 255, so -1 stays free for the timeout.
        if (!code.empty() && code.back() == '\n') return std::atoi(std::string(code.begin(), code.end()).c_str());
        usleep(20 * 1000);
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

// tmux reads names such as "Enter" or "C-c" as keys and types other text as it stands.
void TerminalSession::SendKeys(const std::string& keys) const { Tmux({"send-keys", keys}); }

}  // namespace panelset::wine
