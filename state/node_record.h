// A NODEINFO.DAT record in memory: its 241 bytes as they were read, and the
// fields PANELSET reads from a node's record.  Where each field stands in
// the bytes is nodefile/node_layout.h's business.
#pragma once

#include <cstdint>

#include "state/text.h"

namespace panelset {

constexpr uint16_t RecordSize = 241;

using RecordImage = uint8_t[RecordSize];

struct NodeFields {
    Text User;
    Text From;
    uint16_t Baud;
    uint8_t Operation;
    uint8_t Status;
};

}  // namespace panelset
