// The nodes a run of the host's own line is for: --node with numbers and
// ranges ("1-8,12"), or --all.  Each is updated as a run of its own would
// update it, in ascending order.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/text.h"

namespace panelset {

constexpr int16_t SelectableNodeCount = 251;  // nodes 0 to 250

struct NodeSelection {
    uint8_t Bits[(SelectableNodeCount + 7) / 8];
    bool Given;  // a list or --all: only these nodes
    bool All;    // --all: every node record the file holds
};

inline bool IsSelected(const NodeSelection& selection, int16_t node) {
    return node >= 0 && node < SelectableNodeCount && (selection.Bits[node / 8] & (1u << (node % 8))) != 0;
}

inline void Select(NodeSelection& selection, int16_t node) {
    selection.Bits[node / 8] = static_cast<uint8_t>(selection.Bits[node / 8] | (1u << (node % 8)));
}

// The first node selected, -1 when none is.
int16_t FirstSelected(const NodeSelection& selection);
// More than one node is selected.
bool SeveralSelected(const NodeSelection& selection);

// Reads a list of whole numbers and ranges, "3" or "1-8,12"; false when it
// is none or names a node past `highest`.
bool ReadNodeList(std::string_view text, int16_t highest, NodeSelection& selection);

// "0-99,101": the selected nodes as numbers and ranges.
void AppendNodeRanges(Text& text, const NodeSelection& selection);

}  // namespace panelset
