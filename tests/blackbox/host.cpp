/*
 * Builds a scratch drive holding both data files, then runs the program there under an environment
 * that names the drive.
 */
#include "tests/blackbox/host.h"

namespace panelset::blackbox {

namespace layout = fixtures::nodeinfo;

NodeInfoPlan StandardNodes() {
    NodeInfoPlan plan;
    // The index is the node number; StandardDecoded in json_list_test.cpp repeats these values, so
    // change both together.
    plan.Nodes = {
        {true, 3, 3, "ALICE BAKE", -1, "OLD TOWN 1", -1, 38400},
        {false, 1, 0, "BOB", -1, "RIVERSIDE", -1, 2400},
        {true, 3, 2, "CAROL", -1, "HILLTOP", -1, 0},
        {true, 2, 4, "DAVE", -1, "", -1, 9600},
    };
    return plan;
}

Host::Host(const MakewildPlan& config, const NodeInfoPlan& nodes) {
    Drive.Write("WC/MAKEWILD.DAT", fixtures::BuildMakewild(config));
    Drive.Write("WC/NODEINFO.DAT", fixtures::BuildNodeInfo(nodes));
    // The page is read back as UTF-8, the character set of this locale.
    Env = {{"PANELSET_DRIVE_C", Drive.Root()}, {"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}};
}

RunResult Host::Run(const std::vector<std::string>& args) const {
    RunOptions options;
    // WorkDir and Env are read at each call, so a test may alter them after construction.
    options.WorkDir = Drive.Path(WorkDir);
    options.Env = Env;
    return RunProgram(args, options);
}

}  // namespace panelset::blackbox
