#include "tests/support/programs.h"

#include <cstdlib>
#include <unistd.h>

namespace panelset::support {

std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ShownRun WhatTheRunShowed(const std::string& standardOutput, const std::string& standardError, int exitCode) {
    ShownRun shown;
    const std::size_t words = standardError.rfind("panelset: ");
    const bool startsLine = words != std::string::npos && (words == 0 || standardError[words - 1] == '\n');
    shown.FailureLine = startsLine ? standardError.substr(words) : "";
    const bool pageOnStderr = exitCode > 0 && standardOutput.empty();
    shown.PageText = pageOnStderr ? standardError.substr(0, startsLine ? words : std::string::npos) : standardOutput;
    return shown;
}

}  // namespace panelset::support
