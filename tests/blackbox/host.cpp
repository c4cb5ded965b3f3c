/*
 * Sets up a scratch drive holding both host files, runs the program in it, and works out the node
 * file a run should leave. Host writes the files from its plans, and Run passes its directory and
 * environment to RunProgram. A test can then compare NodeInfo() with WithChange applied to the
 * earlier bytes.
 */
#include "tests/blackbox/host.h"

namespace panelset::blackbox {

namespace layout = fixtures::nodeinfo;

NodeInfoPlan StandardNodes() {
    NodeInfoPlan plan;
    // A length of -1 stores the text's real length.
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
    options.WorkDir = Drive.Path(WorkDir);
    options.Env = Env;
    return RunProgram(args, options);
}

Bytes WithChange(const Bytes& before, int node, const NodeChange& change) {
    Bytes after = before;
    std::size_t base = fixtures::NodeRecordOffset(node);
    if (change.Active) {
        uint8_t& map = after[fixtures::MapByteOffset(node)];
        // Only this node's bit changes; the other seven, filler included, must survive.
        map = *change.Active ? (map | fixtures::MapMask(node)) : (map & ~fixtures::MapMask(node));
    }
    if (change.Operation) after[base + layout::OperationOffset] = static_cast<uint8_t>(*change.Operation);
    if (change.Status) after[base + layout::StatusOffset] = static_cast<uint8_t>(*change.Status);
    // The text is not cut here, so it must already fit its slot. Writing "AL" over "CAROL" sets
    // the length to 2 and leaves "ALROL" in the bytes.
    auto putText = [&](std::size_t lengthOffset, const std::string& text) {
        after[base + lengthOffset] = static_cast<uint8_t>(text.size());
        std::copy(text.begin(), text.end(), after.begin() + static_cast<std::ptrdiff_t>(base + lengthOffset + 1));
    };
    if (change.User) putText(layout::UserLengthOffset, *change.User);
    if (change.From) putText(layout::FromLengthOffset, *change.From);
    if (change.Baud) {
        // Low byte first: 38400 is 0x9600, stored as 0x00, 0x96.
        after[base + layout::BaudOffset] = static_cast<uint8_t>(*change.Baud & 0xff);
        after[base + layout::BaudOffset + 1] = static_cast<uint8_t>(*change.Baud >> 8);
    }
    return after;
}

}  // namespace panelset::blackbox
