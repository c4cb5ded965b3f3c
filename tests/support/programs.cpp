/*
 * Finds the tools the suites need, tries whether they work here and takes a run's output apart. An
 * empty path from FindTool goes through TryTool as a start that failed, so a missing tool ends up
 * as words in the trial.
 */
#include "tests/support/programs.h"

#include <cstdlib>
#include <unistd.h>

#include "tests/support/process.h"

namespace panelset::support {

std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        // An empty entry, as in "/usr/bin::/bin", is passed over and not taken as the current
        // directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    // A quote closes the word, adds an escaped quote and opens the word again: it's becomes
    // 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ShownRun WhatTheRunShowed(const std::string& standardOutput, const std::string& standardError, int exitCode) {
    ShownRun shown;
    const std::size_t words = standardError.rfind("panelset: ");
    const bool startsLine = words != std::string::npos && (words == 0 || standardError[words - 1] == '\n');
    shown.FailureLine = startsLine ? standardError.substr(words) : "";
    // With exit code 2, empty standard output and an error text of the two lines "Usage" and
    // "panelset: bad", PageText gets the first line and FailureLine the second.
    const bool pageOnStderr = exitCode > 0 && standardOutput.empty();
    shown.PageText = pageOnStderr ? standardError.substr(0, startsLine ? words : std::string::npos) : standardOutput;
    return shown;
}

ToolTrial TryTool(const std::vector<std::string>& command, int expectedExitCode) {
    ProcessSpec childSpec;
    childSpec.Argv = command;
    childSpec.StderrToStdout = true;
    const ProcessResult ran = RunProcess(childSpec);
    ToolTrial trial;
    trial.Words = ran.Stdout;
    // A trial that never ran has exit code -1, so it cannot match an expected code of 0 or more.
    trial.Works = ran.ExitCode == expectedExitCode;
    if (!ran.Started) trial.Words = "the trial could not be started";
    else if (!trial.Works && trial.Words.empty())
        trial.Words = ran.EndSignal ? "the trial ended by signal " + std::to_string(ran.EndSignal)
                                    : "the trial ended with exit code " + std::to_string(ran.ExitCode);
    return trial;
}

ToolTrial TryStrace(const std::string& strace) {
    return TryTool({strace, "-f", "-qq", "-o", "/dev/null", "sh", "-c", "true"});
}

}  // namespace panelset::support
