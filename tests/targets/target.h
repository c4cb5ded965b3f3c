// The program under test as a user of one system meets it: the Linux
// program, panelset.exe under wine, PANELSET.COM in DOSBox.  A scenario
// that holds for several programs is written once, over `Target`, and
// compiled into the suite of each program it holds for; each suite links
// the target of its own program (`TargetUnderTest`).
#pragma once

#include <map>
#include <string>
#include <vector>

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

class Target {
public:
    virtual ~Target() = default;
    virtual Program Which() const = 0;
    // How the program ends a line it writes: LF on Linux, CR LF elsewhere.
    virtual std::string LineEnd() const = 0;
    // The DOS name by which the program reaches a folder of the drive (""
    // for its root), with its closing backslash: C:\WC\ or Z:\...\WC\.
    virtual std::string FolderName(const Scene& scene, const std::string& relative) const = 0;
    virtual Outcome Run(const Scene& scene, const std::vector<std::string>& args) const = 0;
    // Words that the help page of this program has and those it must not
    // have (another system's).
    virtual std::vector<std::string> HelpTopics() const = 0;
    virtual std::vector<std::string> NotInHelp() const = 0;

    // Writes the scene's host files: MAKEWILD.DAT, naming NodeInfoFolder,
    // and NODEINFO.DAT in WC.
    void Lay(Scene& scene) const;
};

const Target& TargetUnderTest();

}  // namespace panelset::targets
