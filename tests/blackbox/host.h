// A scratch host for one test: drive C is a fresh directory, the host's
// files live in C:\WC, and panelset runs there unless a test says otherwise.
#pragma once

#include <optional>

#include "tests/blackbox/harness.h"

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

// The changes a run should make to one node; unset fields stay as they were.
struct NodeChange {
    std::optional<bool> Active;
    std::optional<int> Operation, Status;
    std::optional<std::string> User, From;  // as stored, already cut
    std::optional<uint16_t> Baud;
};

// `before` with the change applied by the layout's encoding rules: a text
// writes its length byte and its bytes, and the rest of its slot stays.
Bytes WithChange(const Bytes& before, int node, const NodeChange& change);

}  // namespace panelset::blackbox
