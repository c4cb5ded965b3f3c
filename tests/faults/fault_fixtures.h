// What the fault suites share: the host that every run starts from, laid
// out on the fake machine with the fault injector over it, and the walk
// through every call of one kind, failed in turn.
#pragma once

#include <cctype>
#include <string>

#include "platform/fake/fake_platform.h"
#include "platform/faulty/faulty_platform.h"
#include "tools/bbs_fixtures.h"

namespace panelset::faults {

constexpr const char* NodeInfoPath = "C:\\WC\\NODEINFO.DAT";
constexpr const char* ErrorLogPath = "C:\\WC\\PANELSET.ERR";

inline std::string AsString(const fixtures::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Node 0 active and online, node 1 inactive, node 2 active in a message.
inline fixtures::NodeInfoPlan StartingNodes() {
    fixtures::NodeInfoPlan nodes;
    nodes.Nodes = {
        {true, 3, 3, "ALICE", -1, "OLD TOWN", -1, 38400},
        {false, 1, 0, "BOB", -1, "RIVERSIDE", -1, 2400},
        {true, 3, 2, "CAROL", -1, "HILLTOP", -1, 0},
    };
    return nodes;
}

inline const std::string& StartingNodeInfo() {
    static const std::string bytes = AsString(fixtures::BuildNodeInfo(StartingNodes()));
    return bytes;
}

// A fresh fake machine with the host in C:\WC, the current directory, and
// the injector over it, empty: the caller adds its faults and runs.
inline void SetUpHost(const char* commandTail) {
    fake::ResetFake();
    fake::SetCurrentDirectory("C:\\WC");
    fake::PutFile("C:\\WC\\MAKEWILD.DAT", AsString(fixtures::BuildMakewild({})));
    fake::PutFile(NodeInfoPath, StartingNodeInfo());
    fake::SetCommandTail(commandTail);
    faulty::InstallOver(fake::FakeOps());
}

inline bool IsShortTransfer(const faulty::Outcome& outcome) { return outcome.Kind == faulty::FaultKind::ShortTransfer; }

// Calls `check(fault, persistent, index)` for the target's calls one by one,
// each failed with `outcome` once and then for good, until a failure meets
// no call any more: `check` runs the case and returns whether it did.
template <typename Check>
void ForEachCallFailed(faulty::Op operation, const char* file, const faulty::Outcome& outcome, Check check) {
    for (bool persistent : {false, true})
        for (uint32_t index = 1;; ++index) {
            const faulty::Fault fault{operation, outcome, index, persistent ? 0u : 1u, file};
            if (!check(fault, persistent, index)) break;
        }
}

// A test name from a call's words: letters and digits, '_' for the rest.
inline std::string TestNameOf(std::string words) {
    for (char& c : words)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return words;
}

}  // namespace panelset::faults
