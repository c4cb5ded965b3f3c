#include "tests/support/programs.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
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

ToolTrial TryTool(const std::vector<std::string>& command, int expectedExitCode) {
    std::string line;
    for (const std::string& word : command) line += ShellQuoted(word) + " ";
    ToolTrial trial;
    FILE* pipe = popen((line + "</dev/null 2>&1").c_str(), "r");
    if (!pipe) {
        trial.Words = "the trial could not be started";
        return trial;
    }
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        trial.Words.append(buffer, count);
    const int status = pclose(pipe);
    trial.Works = WIFEXITED(status) && WEXITSTATUS(status) == expectedExitCode;
    if (!trial.Works && trial.Words.empty()) trial.Words = "the trial ended with status " + std::to_string(status);
    return trial;
}

ToolTrial TryStrace(const std::string& strace) {
    return TryTool({strace, "-f", "-qq", "-o", "/dev/null", "sh", "-c", "true"});
}

}  // namespace panelset::support
