/*
 * Starts a child, follows it and gathers what it wrote. The constructor opens the streams, forks
 * and blocks until a pipe from the child tells whether the program was started. Wait then polls
 * for the child's end while it drains the output, and Release kills and reaps a child that is left
 * and closes the descriptors. A positive pid_ stands for a child not yet reaped; it goes back to
 * -1 afterwards, so that no signal reaches a number the system may have given to another process.
 */
#include "tests/support/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace panelset::support {

namespace {

using Clock = std::chrono::steady_clock;

// The map keeps one value per name, so EnvChanges win over whatever the base holds.
std::vector<std::string> Environment(const ProcessSpec& childSpec) {
    std::map<std::string, std::string> variables;
    if (childSpec.Env) {
        variables = *childSpec.Env;
    } else {
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::size_t equals = text.find('=');
            if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : childSpec.EnvChanges) {
        if (value) variables[name] = *value;
        else variables.erase(name);
    }
    std::vector<std::string> strings;
    for (const auto& [name, value] : variables) strings.push_back(name + "=" + value);
    return strings;
}

// The pointers lead into the strings themselves, so the vector must outlive them unchanged; execve
// needs the null at the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// An unlinked file that captures one stream: unlike a pipe, it holds all of
// it without a reader, and a helper the child leaves behind cannot keep the
// end of the output from coming.
int CaptureFile() {
    const char* directory = std::getenv("TMPDIR");
    std::string name = std::string(directory && *directory ? directory : "/tmp") + "/panelset-capture-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot make a capture file in " + name);
    unlink(name.c_str());
    return fd;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    // Reads by an offset of its own, since the file position is shared with the child and stands
    // where the last write ended.
    off_t at = 0;
    for (ssize_t got; (got = pread(fd, buffer, sizeof buffer, at)) > 0; at += got)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// Reads what the pipe holds now; false once it has ended.
bool Drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        struct pollfd ready {
            fd, POLLIN, 0
        };
        // With a timeout of 0 the read below does not wait for output. A pipe that has ended also
        // counts as ready, and its read of 0 bytes gives the false.
        if (poll(&ready, 1, 0) <= 0) return true;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(got));
    }
}

// A child that could not become the program tells the parent why.
[[noreturn]] void ReportAndExit(int report) {
    const int error = errno;
    [[maybe_unused]] ssize_t written = write(report, &error, sizeof error);
    _exit(127);
}

// In the child, between fork and exec: system calls only.  A failure is
// written to `report` as its errno.
[[noreturn]] void BecomeChild(const ProcessSpec& childSpec, char** argv, char** envp, int in, int out, int err,
                              int report) {
    auto fail = [report]() { ReportAndExit(report); };
    if (childSpec.OwnProcessGroup) setpgid(0, 0);
    if (childSpec.TerminalDescriptor >= 0) {
        setsid();
        if (ioctl(childSpec.TerminalDescriptor, TIOCSCTTY, 0) != 0) fail();
        in = out = err = childSpec.TerminalDescriptor;
    }
    // A file the parent could not open arrives here as -1, so it shows up as a failed start and
    // not as an exception.
    if (in < 0 || out < 0 || err < 0) fail();
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) fail();
    // Comes after the dup2 calls, which would otherwise open these streams again.
    for (int closed : childSpec.Closed) close(closed);
    // Nothing of the test's own (a lock it holds, the other end of a pipe)
    // reaches the program.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // The stream files are open by now, so their relative paths count from the caller's directory,
    // while a relative program path counts from WorkDir.
    if (!childSpec.WorkDir.empty() && chdir(childSpec.WorkDir.c_str()) != 0) fail();
    // Returns only on failure. Success closes the report pipe through its close-on-exec flag,
    // which is the parent's sign that the program runs.
    execve(argv[0], argv, envp);
    ReportAndExit(report);
}

int OpenForChild(const std::string& path, int flags) { return open(path.c_str(), flags | O_CLOEXEC, 0644); }

}  // namespace

Process::Process(const ProcessSpec& childSpec) : ownGroup_(childSpec.OwnProcessGroup) {
    // pid_ stays -1 and Wait returns at once with Started false; an empty path from FindTool ends
    // here.
    if (childSpec.Argv.empty() || childSpec.Argv.front().empty()) return;
    std::vector<std::string> args = childSpec.Argv, env = Environment(childSpec);
    std::vector<char*> argv = Pointers(args), envp = Pointers(env);

    int in = -1, out = -1, err = -1, closedPipe[2] = {-1, -1}, outputPipe[2] = {-1, -1};
    if (childSpec.TerminalDescriptor < 0) {
        in = OpenForChild(childSpec.StdinPath, O_RDONLY);
        if (childSpec.StdoutDescriptor >= 0) {
            out = childSpec.StdoutDescriptor;
        } else if (childSpec.StdoutToClosedPipe) {
            if (pipe2(closedPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
            close(closedPipe[0]);  // before the child exists, so that no reader is left at all
            out = closedPipe[1];
        } else if (childSpec.StdoutThroughPipe) {
            if (pipe2(outputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
            out = outputPipe[1];
            outputPipe_ = outputPipe[0];
        } else if (!childSpec.StdoutPath.empty()) {
            out = OpenForChild(childSpec.StdoutPath, O_WRONLY | O_CREAT | O_TRUNC);
        } else {
            out = stdoutFile_ = CaptureFile();
        }
        if (childSpec.StderrToStdout) err = out;
        else if (!childSpec.StderrPath.empty()) err = OpenForChild(childSpec.StderrPath, O_WRONLY | O_CREAT | O_TRUNC);
        else err = stderrFile_ = CaptureFile();
    }

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    began_ = Clock::now();
    pid_ = fork();
    if (pid_ == 0) BecomeChild(childSpec, argv.data(), envp.data(), in, out, err, report[1]);
    // Otherwise the parent would hold a writer itself, and the read below would never see the end
    // of the pipe.
    close(report[1]);
    // The capture files stay open for Wait to read. The output pipe's write end has to go, or
    // Drain would never see the output end.
    auto closeOwn = [&](int fd) {
        if (fd >= 0 && fd != stdoutFile_ && fd != stderrFile_) close(fd);
    };
    closeOwn(in);
    closeOwn(out);
    // With StderrToStdout both are one descriptor, and a second close could hit one that another
    // thread has just opened.
    if (err != out) closeOwn(err);
    if (pid_ < 0) {
        close(report[0]);
        throw std::runtime_error("fork failed");
    }
    int error = 0;
    ssize_t got;
    // Blocks until the child has got through execve or failed: 0 bytes mean it became the program,
    // an errno means it did not. A process group of its own is set up by then, so Signal and
    // Release can address it.
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    started_ = got == 0;
}

Process::Process(Process&& other) noexcept { *this = std::move(other); }

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Release();
        pid_ = std::exchange(other.pid_, -1);
        started_ = other.started_;
        ownGroup_ = other.ownGroup_;
        outputPipe_ = std::exchange(other.outputPipe_, -1);
        stdoutFile_ = std::exchange(other.stdoutFile_, -1);
        stderrFile_ = std::exchange(other.stderrFile_, -1);
        piped_ = std::move(other.piped_);
        began_ = other.began_;
    }
    return *this;
}

Process::~Process() { Release(); }

void Process::Release() {
    if (pid_ > 0) {
        kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    for (int* fd : {&outputPipe_, &stdoutFile_, &stderrFile_})
        if (*fd >= 0) close(std::exchange(*fd, -1));
}

void Process::Signal(int number) const {
    if (pid_ > 0) kill(ownGroup_ ? -pid_ : pid_, number);
}

const std::string& Process::StdoutSoFar() {
    if (outputPipe_ >= 0) Drain(outputPipe_, piped_);
    return piped_;
}

ProcessResult Process::Wait(std::chrono::milliseconds limit, const std::function<void()>& whileWaiting) {
    ProcessResult result;
    result.Began = began_;
    if (pid_ <= 0) return result;
    // Counted from the start of the child: with a limit of 5 s, a Wait called 2 s after the start
    // leaves 3 s.
    const auto deadline = began_ + limit;
    int status = 0;
    bool open = outputPipe_ >= 0;
    // The end of the child, not of its output, ends the wait: a helper it
    // started (a wine server) may hold the pipe open for a while.
    for (;;) {
        // Asked before draining, so that once the child is done the drain that follows still picks
        // up its last bytes.
        const pid_t done = wait4(pid_, &status, WNOHANG, &result.Usage);
        if (open) open = Drain(outputPipe_, piped_);
        if (done == pid_) break;
        if (Clock::now() > deadline) {
            kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
            wait4(pid_, &status, 0, &result.Usage);
            result.TimedOut = true;
            break;
        }
        if (whileWaiting) whileWaiting();
        struct pollfd ready {
            outputPipe_, POLLIN, 0
        };
        // New output cuts the 5 ms short. Once the pipe has ended it is left out, since it would
        // count as ready each time and turn this into a busy loop.
        poll(&ready, open ? 1 : 0, 5);
    }
    result.Ended = Clock::now();
    pid_ = -1;
    if (open) Drain(outputPipe_, piped_);
    result.Started = started_;
    // A failed start leaves ExitCode at -1, although the child itself exited with 127.
    if (started_ && !result.TimedOut) {
        if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.EndSignal = WTERMSIG(status);
    }
    result.Stdout = outputPipe_ >= 0 ? piped_ : stdoutFile_ >= 0 ? ReadAll(stdoutFile_) : "";
    result.Stderr = stderrFile_ >= 0 ? ReadAll(stderrFile_) : "";
    Release();
    return result;
}

ProcessResult RunProcess(const ProcessSpec& childSpec, std::chrono::milliseconds limit) {
    Process process(childSpec);
    return process.Wait(limit);
}

ProcessResult RunShell(const std::string& commandLine, std::chrono::milliseconds limit) {
    ProcessSpec childSpec;
    childSpec.Argv = {"/bin/sh", "-c", commandLine};
    childSpec.StderrToStdout = true;
    return RunProcess(childSpec, limit);
}

}  // namespace panelset::support
