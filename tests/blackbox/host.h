// A scratch host for one test: drive C is a fresh directory, the host's
// files live in C:\WC, and panelset runs there unless a test says otherwise.
#pragma once

#include <optional>

#include "tests/blackbox/harness.h"
#include "tests/support/node_change.h"

namespace panelset::blackbox {

using fixtures::MakewildPlan;
using fixtures::NodeInfoPlan;
using fixtures::NodePlan;

// Four nodes in assorted states, and filler in every map bit without a node:
//   0 active, online (3), in a door (3), 38400, user and from of 10 bytes
//   1 inactive, waiting (1), status 0, 2400
//   2 active, online (3), entering a message (2), local
//   3 active, logging on (2), status 4 left by a careless door
NodeInfoPlan StandardNodes();

class Host {
public:
    explicit Host(const MakewildPlan& config = MakewildPlan{}, const NodeInfoPlan& nodes = StandardNodes());

    RunResult Run(const std::vector<std::string>& args) const;

    ScratchDir Drive;
    std::string WorkDir = "WC";              // relative to drive C
    std::map<std::string, std::string> Env;  // the child's whole environment

    Bytes NodeInfo() const { return Drive.Read("WC/NODEINFO.DAT"); }
    std::string ErrorLog() const { return Drive.ReadText(WorkDir + "/PANELSET.ERR"); }
    bool HasErrorLog() const { return Drive.Exists(WorkDir + "/PANELSET.ERR"); }
};

using support::NodeChange;
using support::WithChange;

}  // namespace panelset::blackbox
