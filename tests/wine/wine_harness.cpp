/*
 * Launches a program as a child process, gathers what it writes and how it ends, and builds on
 * that both plain panelset runs and tmux sessions that give wine a console. Start puts standard
 * output on a pipe and standard error in an unlinked file; Wait empties the pipe while the program
 * runs, then reads the file and closes both, so a Running can be waited for only once. A terminal
 * session sends its tmux commands through the same Run and learns the program's exit code from a
 * file that the shell writes.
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

#include "tests/support/programs.h"

extern char** environ;

namespace panelset::wine {
namespace {

// The pointers refer into the given strings, which must outlive them unchanged; execve needs the
// closing null pointer.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string WindowsPath(const ScratchDir& dir, const std::string& relative, bool closing) {
    return support::DosName('Z', relative.empty() ? dir.Root() : dir.Path(relative), closing);
}

std::vector<std::string> PageRows(const std::string& output) { return Page(output, "\r\n").Rows(); }

std::map<std::string, std::string> WineEnvironment() {
    // Built from nothing rather than copied from the caller, so that a WINEPREFIX or LANG set
    // outside cannot reach the tests.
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
    std::map<std::string, std::string> env = WineEnvironment();
    for (auto& [name, value] : launch.ExtraEnv) env[name] = value;
    std::vector<std::string> envStrings;
    for (auto& [name, value] : env) envStrings.push_back(name + "=" + value);
    std::vector<std::string> args = launch.Args;
    int pipeFds[2];
    // Close-on-exec shuts these descriptors in the program, while the copies that dup2 makes at 0,
    // 1 and 2 stay open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    Running running;
    char errorName[] = "/tmp/panelset-wine-stderr-XXXXXX";
    // A file, unlike a pipe, does not fill up and block a program that nobody reads from, so Wait
    // may leave it until the end.
    running.ErrorFd = mkostemp(errorName, O_CLOEXEC);
    if (running.ErrorFd < 0) throw std::runtime_error("mkstemp failed");
    unlink(errorName);
    running.Started = std::chrono::steady_clock::now();
    running.Pid = fork();
    if (running.Pid == 0) {
        auto argv = CStrings(args);
        auto envp = CStrings(envStrings);
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(pipeFds[1], 1);
        dup2(running.ErrorFd, 2);
        // Its own process group, so that a timeout ends wine and its children.
        setpgid(0, 0);
        // execve searches no PATH, so the first argument must be a path. A directory that cannot
        // be entered ends as exit code 126, a program that cannot be started as 127.
        if (chdir(launch.WorkDir.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, the pipe could never report its end.
    close(pipeFds[1]);
    running.OutputFd = pipeFds[0];
    return running;
}

// Reads what is there now; false at end of output.
bool Drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        struct pollfd output {
            fd, POLLIN, 0
        };
        // A timeout of 0 makes this a look without waiting: nothing to read returns true, as more
        // may come.
        if (poll(&output, 1, 0) <= 0) return true;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into.append(buffer, static_cast<size_t>(got));
    }
}

RunResult Wait(Running& running, int timeoutSeconds) {
    RunResult result;
    result.Started = running.Started;
    // Counted from Start, not from this call: a program waited for late has already used up part
    // of its time.
    const auto deadline = running.Started + std::chrono::seconds(timeoutSeconds);
    // The end of the program, not of its output, ends the wait: a wine
    // server that it started may hold the pipe open for a while.
    int status = 0;
    bool open = true;
    for (;;) {
        // Asked before the drain, so that once the program is seen to have ended, all it wrote is
        // already in the pipe and is read before the loop ends.
        const pid_t done = waitpid(running.Pid, &status, WNOHANG);
        if (open) open = Drain(running.OutputFd, result.Stdout);
        if (done == running.Pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-running.Pid, SIGKILL);
            waitpid(running.Pid, &status, 0);
            status = -1;
            break;
        }
        struct pollfd output {
            running.OutputFd, POLLIN, 0
        };
        // Once the output has ended, poll gets no descriptor and just sleeps 20 ms; given the
        // ended pipe it would return at once and the loop would spin.
        poll(&output, open ? 1 : 0, 20);
    }
    if (open) Drain(running.OutputFd, result.Stdout);
    close(running.OutputFd);
    char buffer[4096];
    // The child shared this file offset and left it behind the last byte written.
    lseek(running.ErrorFd, 0, SEEK_SET);
    for (ssize_t got; (got = read(running.ErrorFd, buffer, sizeof buffer)) > 0;) result.Stderr.append(buffer, got);
    close(running.ErrorFd);
    result.Ended = std::chrono::steady_clock::now();
    if (status != -1 && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    const std::size_t words = result.Stderr.rfind("panelset: ");
    const bool startsLine = words != std::string::npos && (words == 0 || result.Stderr[words - 1] == '\n');
    result.FailureLine = startsLine ? result.Stderr.substr(words) : "";
    // A failed run with "box\r\npanelset: why\r\n" on standard error and nothing on standard
    // output gives the page "box\r\n" and the failure line "panelset: why\r\n".
    const bool pageOnStderr = result.ExitCode > 0 && result.Stdout.empty();
    result.PageText = pageOnStderr ? result.Stderr.substr(0, startsLine ? words : std::string::npos) : result.Stdout;
    return result;
}

RunResult Run(const Launch& launch) {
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
    // The second session of process 4711 gets panelset-wine-4711-2, so neither parallel test
    // processes nor two sessions of one share a server.
    socket_ = "panelset-wine-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
}

TerminalSession::~TerminalSession() { Tmux({"kill-server"}); }

RunResult TerminalSession::Tmux(std::vector<std::string> args) const {
    Launch launch;
    launch.Args = {TmuxProgram(), "-L", socket_};
    launch.Args.insert(launch.Args.end(), args.begin(), args.end());
    launch.WorkDir = "/";
    launch.TimeoutSeconds = 20;
    return Run(launch);
}

void TerminalSession::Start(const std::string& workDir, const std::vector<std::string>& command) {
    std::string line = "cd " + ShellQuoted(workDir) + " &&";
    for (const std::string& word : command) line += " " + ShellQuoted(word);
    exitFile_ = workDir + "/.exit-code";
    // The shell stays after the program, so the screen stays to be read.
    line += "; echo $? > " + ShellQuoted(exitFile_) + "; sleep 600";
    // This command starts the server, which takes over the environment that Run gave it, so wine
    // inside the terminal uses the same prefix.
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
        // echo ends the number with LF; until that is there, the program counts as still running.
        if (!code.empty() && code.back() == '\n') return std::atoi(std::string(code.begin(), code.end()).c_str());
        usleep(20 * 1000);
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

// tmux reads key names here: "x" types an x, "C-c" sends Ctrl-C.
void TerminalSession::SendKeys(const std::string& keys) const { Tmux({"send-keys", keys}); }

}  // namespace panelset::wine
