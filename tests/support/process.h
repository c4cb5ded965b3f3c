// Runs another program as a child process: the one way the suites start a
// program, whether it is panelset itself, wine, DOSBox, tmux, a shell or a
// JSON decoder.  Everything the child needs is prepared before the fork, so
// that a suite with threads of its own can start children too.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace panelset::support {

struct ProcessSpec {
    std::vector<std::string> Argv;  // the program's path, then its arguments
    std::string WorkDir;            // "" to run where the caller is
    // The whole environment; unset, the caller's own.  EnvChanges then sets
    // (a value) or removes (no value) single variables.
    std::optional<std::map<std::string, std::string>> Env;
    std::map<std::string, std::optional<std::string>> EnvChanges;

    std::string StdinPath = "/dev/null";
    std::vector<int> Closed;  // of 0, 1 and 2: the streams the child starts without
    // Standard output and standard error are captured, each in a file of
    // its own, unless one of these says otherwise.
    std::string StdoutPath;           // written there, e.g. /dev/full or a log
    std::string StderrPath;           // written there, e.g. /dev/null
    int StdoutDescriptor = -1;        // the caller's end, e.g. of a pipe; closed once the child has it
    bool StdoutToClosedPipe = false;  // a pipe whose reader has gone before the child starts
    bool StdoutThroughPipe = false;   // a pipe read while the child runs (a program that asks what it writes to)
    bool StderrToStdout = false;      // one stream, in the order written
    // A pseudo-terminal's slave side: the child's three streams and its
    // controlling terminal, in a session of its own.
    int TerminalDescriptor = -1;
    // In a process group of its own, so that a timeout ends its helpers too
    // (wine's server and loader).
    bool OwnProcessGroup = false;
};

struct ProcessResult {
    bool Started = false;  // the program could be run at all
    int ExitCode = -1;     // -1 when it was killed, timed out or never ran
    int EndSignal = 0;     // the signal that ended it, 0 when it exited
    bool TimedOut = false;
    std::string Stdout, Stderr;  // what was captured; "" for a stream sent elsewhere
    std::chrono::steady_clock::time_point Began, Ended;
    struct rusage Usage {};  // the child's own, once it has ended
    double Seconds() const { return std::chrono::duration<double>(Ended - Began).count(); }
};

// A running child.  Destroying one that still runs kills it.
class Process {
public:
    Process() = default;  // runs nothing
    explicit Process(const ProcessSpec& childSpec);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    pid_t Pid() const { return pid_; }
    bool Started() const { return started_; }
    std::chrono::steady_clock::time_point Began() const { return began_; }
    // Sends a signal to the child (to its group when it has one of its own).
    void Signal(int number) const;
    // What the child wrote through StdoutThroughPipe so far.
    const std::string& StdoutSoFar();

    // Waits for the end for at most `limit`, then kills it.  `whileWaiting`
    // is called every few milliseconds until the child has ended: to send a
    // signal, type a key or read a terminal at the right moment.
    ProcessResult Wait(std::chrono::milliseconds limit, const std::function<void()>& whileWaiting = {});

private:
    void Release();
    pid_t pid_ = -1;
    bool started_ = false;
    bool ownGroup_ = false;
    int outputPipe_ = -1;
    int stdoutFile_ = -1, stderrFile_ = -1;  // unlinked capture files
    std::string piped_;
    std::chrono::steady_clock::time_point began_;
};

// Runs the program to its end (killed after `limit`).
ProcessResult RunProcess(const ProcessSpec& childSpec, std::chrono::milliseconds limit = std::chrono::seconds(60));

// A shell command line run by /bin/sh, standard error in the same capture
// as standard output: for pipelines and redirections a test writes as text.
ProcessResult RunShell(const std::string& commandLine, std::chrono::milliseconds limit = std::chrono::seconds(120));

}  // namespace panelset::support
