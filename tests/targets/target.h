// The program under test as a user of one system meets it: the Linux
// program, panelset.exe under wine, PANELSET.COM in DOSBox.  A scenario
// that holds for several programs is written once, over `Target`, and
// compiled into the suite of each program it holds for; each suite links
// the target of its own program (`TargetUnderTest`).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/node_change.h"
#include "tests/support/scratch_dir.h"
#include "tools/bbs_fixtures.h"

namespace panelset::targets {

using fixtures::Bytes;

enum class Program { Linux, Windows, Dos };

// A sample host on a scratch drive: MAKEWILD.DAT and NODEINFO.DAT in its
// folder WC, where the program runs unless a scenario says otherwise.
struct Scene {
    support::ScratchDir Drive{"target"};
    fixtures::MakewildPlan Config;      // its NodeInfoDir is set when the scene is laid
    std::string NodeInfoFolder = "WC";  // the folder MAKEWILD.DAT names, by the target's name for it
    fixtures::NodeInfoPlan Nodes = fixtures::SampleNodes(8);
    std::string WorkDir = "WC";              // relative to the drive
    std::map<std::string, std::string> Env;  // on top of what the target gives every run

    Bytes NodeInfo() const { return Drive.Read("WC/NODEINFO.DAT"); }
    bool HasErrorLog() const { return Drive.Exists(WorkDir + "/PANELSET.ERR"); }
};

// What a run left to be seen: the exit code, the streams as written, and
// the page and the failure line read from them.
struct Outcome {
    int ExitCode = -1;
    std::string Stdout, Stderr;
    std::string PageText, FailureLine;
};

class RecordHold {
public:
    virtual ~RecordHold() = default;
    // Lets go of the record now, as the other node would.
    virtual void Release() = 0;
    bool Held = false;
    bool Unsupported = false;  // the machine takes no record locks (not a fault of the test)
    std::string Problem;       // why it is not held
};

class Target {
public:
    virtual ~Target() = default;
    virtual Program Which() const = 0;
    // Whether the program can run here; a scenario that finds it cannot
    // ends there (skipped, or failed under CI).
    virtual bool Ready() const { return true; }
    // How the program ends a line it writes: LF on Linux, CR LF elsewhere.
    virtual std::string LineEnd() const = 0;
    // The DOS name by which the program reaches a folder of the drive (""
    // for its root), with its closing backslash: C:\WC\ or Z:\...\WC\.
    virtual std::string FolderName(const Scene& scene, const std::string& relative) const = 0;
    virtual Outcome Run(const Scene& scene, const std::vector<std::string>& args) const = 0;
    // The manual's example script for a BBS event, run in the scene as the
    // BBS runs it, with the words the BBS hands over (the node number, the
    // caller's name); its exit code.
    enum class Example { LogOn, LogOff };
    virtual int RunExample(const Scene& scene, Example example, const std::vector<std::string>& words) const = 0;
    // What this system's log-off example changes on its node.
    virtual support::NodeChange LogOffChange() const = 0;
    // The exit code of an example handed no node number, when its manual
    // gives one.
    virtual std::optional<int> ExampleRefusal() const = 0;

    // Writes the scene's host files: MAKEWILD.DAT, naming NodeInfoFolder,
    // and NODEINFO.DAT in WC.
    void Lay(Scene& scene) const;
};

// The Linux program and panelset.exe: a host's own command line, the line
// on standard error, and record locks of the host's other nodes.
class NativeTarget : public Target {
public:
    // Words that the help page of this program has and those it must not
    // have (another system's).
    virtual std::vector<std::string> HelpTopics() const = 0;
    virtual std::vector<std::string> NotInHelp() const = 0;

    // How the failure line names things of the drive: a path of the drive
    // in the host's own terms; a file given by its name relative to the
    // drive (the DOS name and the host's, or the one Windows name); and a
    // file found in the current directory.
    virtual std::string HostName(const Scene& scene, const std::string& relative) const = 0;
    virtual std::string FileInWords(const Scene& scene, const std::string& relative) const = 0;
    virtual std::string FoundHereInWords(const Scene& scene, const std::string& relative) const = 0;
    // Puts a folder of the drive first on the program's search path; what
    // the line lists of the search after it.
    virtual void SearchAlso(Scene& scene, const std::string& relative) const = 0;
    virtual std::string RestOfSearch(const Scene& scene) const = 0;
    // Another node holding one 241-byte record of NODEINFO.DAT, the way a
    // node of this system locks it, until the hold goes.
    virtual std::unique_ptr<RecordHold> HoldRecord(const Scene& scene, std::size_t offset) const = 0;
};

const Target& TargetUnderTest();
// The suite's target, where it is a native program.
const NativeTarget& NativeTargetUnderTest();

}  // namespace panelset::targets
