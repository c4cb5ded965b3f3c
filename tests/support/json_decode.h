// Reads the node list's JSON document back as a script would, with Python's
// json module and with jq, into the same plain projection: the heading on
// the first line, then one line per node with its members in order, joined
// by "|" (texts as UTF-8, true/false/null and numbers as JSON writes them).
// Python also insists on plain ASCII and on exactly the members, in order.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/programs.h"
#include "tools/bbs_fixtures.h"

namespace panelset::jsontest {

// One NODEINFO.DAT for every home: accents, the two bytes JSON escapes,
// control bytes, byte 255, texts at full width and codes without a name.
inline fixtures::NodeInfoPlan SampleNodes() {
    fixtures::NodeInfoPlan plan;
    plan.Nodes = {
        {true, 3, 3, "Jos\x82 M\x81ller \"JM\" \\ \x01\x7f\xff", -1,
         "Caf\x82\x07"
         "Bar",
         -1, 0},
        {false, 9, 7, "ABCDEFGHIJKLMNOPQRSTUVWXY", 40, "0123456789012345678901234", -1, 65535},
        {true, 1, 0, "", -1, "", -1, 14400},
        // Every byte escaped at full width: the longest line of the document.
        {true, 3, 6, std::string(25, '\xdb'), -1, std::string(25, '\xb0'), -1, 57600},
    };
    return plan;
}

struct Decoded {
    bool Ran = false;  // the tool could be started at all
    int ExitCode = -1;
    std::string Output;  // standard output, with standard error after it
};

inline std::string PythonProgram() { return support::FindTool("python3"); }
inline std::string JqProgram() { return support::FindTool("jq"); }

// Runs a program and takes what it writes; `env` replaces the environment
// when not empty, `directory` is where it runs ("" for here).
inline Decoded RunDecoder(std::vector<std::string> args, const std::map<std::string, std::string>& env = {},
                          const std::string& directory = "", bool withErrors = true) {
    support::ProcessSpec childSpec;
    childSpec.Argv = std::move(args);
    if (!env.empty()) childSpec.Env = env;
    childSpec.EnvChanges["PYTHONIOENCODING"] = "utf-8";
    childSpec.WorkDir = directory;
    childSpec.StdinPath = "/dev/null";
    childSpec.StderrToStdout = withErrors;
    const support::ProcessResult ran = support::RunProcess(childSpec);
    Decoded result;
    result.Ran = ran.Started;
    result.ExitCode = ran.ExitCode;
    result.Output = ran.Stdout;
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

// The document of the Linux program for a host whose drive C is `driveC`,
// run in `directory`: the reference the other homes are held to.
inline Decoded LinuxDocument(const std::string& program, const std::string& driveC, const std::string& directory) {
    return RunDecoder({program, "/L", "/J"},
                      {{"PANELSET_DRIVE_C", driveC}, {"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}}, directory, false);
}

// A document with CR LF line ends, as DOS and Windows write it, with LF.
inline std::string WithLfLineEnds(const std::string& document) {
    std::string lf;
    for (std::size_t i = 0; i < document.size(); ++i)
        if (!(document[i] == '\r' && i + 1 < document.size() && document[i + 1] == '\n')) lf += document[i];
    return lf;
}

}  // namespace panelset::jsontest
