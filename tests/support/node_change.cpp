/*
 * Builds the expected bytes on a copy of the earlier file, so whatever the change leaves unset is
 * carried over untouched and the caller's bytes stay as they were.
 */
#include "tests/support/node_change.h"

#include <algorithm>

namespace panelset::support {

namespace layout = fixtures::nodeinfo;
using fixtures::Bytes;

Bytes WithChange(const Bytes& before, int node, const NodeChange& change) {
    Bytes after = before;
    std::size_t base = fixtures::NodeRecordOffset(node);
    if (change.Active) {
        uint8_t& map = after[fixtures::MapByteOffset(node)];
        // Bits outside this node's mask keep their value in both cases.
        map = *change.Active ? (map | fixtures::MapMask(node)) : (map & ~fixtures::MapMask(node));
    }
    if (change.Operation) after[base + layout::OperationOffset] = static_cast<uint8_t>(*change.Operation);
    if (change.Status) after[base + layout::StatusOffset] = static_cast<uint8_t>(*change.Status);
    auto putText = [&](std::size_t lengthOffset, const std::string& text) {
        // The length byte comes first and the text starts right behind it, so the text must
        // already fit its slot.
        after[base + lengthOffset] = static_cast<uint8_t>(text.size());
        std::copy(text.begin(), text.end(), after.begin() + static_cast<std::ptrdiff_t>(base + lengthOffset + 1));
    };
    if (change.User) putText(layout::UserLengthOffset, *change.User);
    if (change.From) putText(layout::FromLengthOffset, *change.From);
    if (change.Baud) {
        // Low byte first: 14400 is 0x3840 and goes in as 0x40, then 0x38.
        after[base + layout::BaudOffset] = static_cast<uint8_t>(*change.Baud & 0xff);
        after[base + layout::BaudOffset + 1] = static_cast<uint8_t>(*change.Baud >> 8);
    }
    return after;
}

}  // namespace panelset::support
