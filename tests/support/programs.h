// Other programs that tests run: found along PATH, named on a shell command
// line, and what panelset showed when it ran.
#pragma once

#include <string>
#include <vector>

namespace panelset::support {

// The full path of an executable found along this process's PATH (or
// /usr/bin:/bin without one; empty entries are skipped), "" when none.
std::string FindTool(const std::string& name);

// `word` as one shell word, whatever it holds.
std::string ShellQuoted(const std::string& word);

// What a run of panelset showed, from what it wrote: the page is on standard
// output, or on standard error ahead of the failure line when a run without
// a terminal or console fails; the failure line is standard error from the
// program's words ("panelset: ") on, "" when there are none.
struct ShownRun {
    std::string PageText;
    std::string FailureLine;
};
ShownRun WhatTheRunShowed(const std::string& standardOutput, const std::string& standardError, int exitCode);

// Whether a tool does its work on this machine, found by running it on a
// trial command of its own before a test relies on it.  A tool can be
// installed and still be refused by the machine (no mount namespace in a
// chroot, no ptrace in a container), in words that differ from one version
// and one refusal to the next: only its exit code decides, and its words
// are kept to say why a test skips.
struct ToolTrial {
    bool Works = false;
    std::string Words;  // what the trial wrote on standard output and error
};
ToolTrial TryTool(const std::vector<std::string>& command, int expectedExitCode = 0);

// strace following a small program: a container may refuse it ptrace.
ToolTrial TryStrace(const std::string& strace);

}  // namespace panelset::support
