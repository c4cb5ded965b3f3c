// A node's expected change: the bytes of NODEINFO.DAT as a run that makes
// this change to one node should leave them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/bbs_fixtures.h"

namespace panelset::support {

// The changes a run should make to one node; unset fields stay as they were.
struct NodeChange {
    std::optional<bool> Active;
    std::optional<int> Operation, Status;
    std::optional<std::string> User, From;  // as stored, already cut
    std::optional<uint16_t> Baud;
};

// `before` with the change applied by the layout's encoding rules: a text
// writes its length byte and its bytes, and the rest of its slot stays.
fixtures::Bytes WithChange(const fixtures::Bytes& before, int node, const NodeChange& change);

}  // namespace panelset::support
