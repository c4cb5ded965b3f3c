// Other programs that tests run: found along PATH, named on a shell command
// line, and what panelset showed when it ran.
#pragma once

#include <string>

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

}  // namespace panelset::support
