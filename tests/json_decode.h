// Reads the node list's JSON document back as a script would, with Python's
// json module and with jq, into the same plain projection: the heading on
// the first line, then one line per node with its members in order, joined
// by "|" (texts as UTF-8, true/false/null and numbers as JSON writes them).
// Python also insists on plain ASCII and on exactly the members, in order.
#pragma once

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace panelset::jsontest {

struct Decoded {
    bool Ran = false;  // the tool could be started at all
    int ExitCode = -1;
    std::string Output;  // standard output, with standard error after it
};

inline std::string ToolOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

inline std::string PythonProgram() { return ToolOnPath("python3"); }
inline std::string JqProgram() { return ToolOnPath("jq"); }

inline Decoded RunDecoder(std::vector<std::string> args) {
    Decoded result;
    if (args.front().empty()) return result;
    int out[2];
    if (pipe(out) != 0) return result;
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        setenv("PYTHONIOENCODING", "utf-8", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) result.Output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return result;
    result.Ran = true;
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

constexpr const char* Members = "node on_display baud user from operation operation_name status status_name";

inline Decoded DecodeWithPython(const std::string& file) {
    const std::string script =
        "import json, sys\n"
        "raw = open(sys.argv[1], 'rb').read()\n"
        "assert raw.isascii(), 'not plain ASCII'\n"
        "doc = json.loads(raw)\n"
        "assert list(doc) == ['heading', 'nodes'], list(doc)\n"
        "members = sys.argv[2].split()\n"
        "shown = lambda v: v if isinstance(v, str) else json.dumps(v)\n"
        "lines = [doc['heading']]\n"
        "for node in doc['nodes']:\n"
        "    assert list(node) == members, list(node)\n"
        "    lines.append('|'.join(shown(node[m]) for m in members))\n"
        "sys.stdout.buffer.write(''.join(l + '\\n' for l in lines).encode('utf-8'))\n";
    return RunDecoder({PythonProgram(), "-c", script, file, Members});
}

inline Decoded DecodeWithJq(const std::string& file) {
    return RunDecoder({JqProgram(), "-j",
                       ".heading + \"\\n\", (.nodes[] | [.node, .on_display, .baud, .user, .from, .operation, "
                       ".operation_name, .status, .status_name] | map(tostring) | join(\"|\") + \"\\n\")",
                       file});
}

}  // namespace panelset::jsontest
