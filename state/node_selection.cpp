/*
 * Turns a list such as "1-8,12" into one bit for each node, and those bits back into text. Order,
 * duplicates and overlaps in the list are lost, since the bits are scanned upwards. Queries and
 * the writer read the bits alone, not Given or All.
 */
#include "state/node_selection.h"

namespace panelset {
namespace {

// Digits only, at most five of them; false otherwise.
bool ReadNodeNumber(std::string_view digits, int32_t& number) {
    // Five digits reach 99999 at most, so the sum cannot overflow.
    if (digits.empty() || digits.size() > 5) return false;
    number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

}  // namespace

int16_t FirstSelected(const NodeSelection& selection) {
    for (int16_t node = 0; node < SelectableNodeCount; ++node)
        if (IsSelected(selection, node)) return node;
    return -1;
}

bool SeveralSelected(const NodeSelection& selection) {
    int16_t count = 0;
    for (int16_t node = 0; node < SelectableNodeCount && count < 2; ++node)
        if (IsSelected(selection, node)) ++count;
    return count > 1;
}

bool ReadNodeList(std::string_view text, int16_t highest, NodeSelection& selection) {
    // A refused list may leave bits of its earlier items set, with Given still false.
    selection = NodeSelection{};
    size_t at = 0;
    for (;;) {
        size_t end = at;
        while (end < text.size() && text[end] != ',') ++end;
        const std::string_view item = Head(Tail(text, at), end - at);
        size_t dash = 0;
        while (dash < item.size() && item[dash] != '-') ++dash;
        int32_t first = 0, last = 0;
        if (!ReadNodeNumber(Head(item, dash), first)) return false;
        last = first;
        if (dash < item.size() && !ReadNodeNumber(Tail(item, dash + 1), last)) return false;
        // Compared before the cast to 16 bits, which would make 65537 node 1. Select checks no
        // bounds, so `highest` must stay below SelectableNodeCount.
        if (last < first || last > highest) return false;
        for (int32_t node = first; node <= last; ++node) Select(selection, static_cast<int16_t>(node));
        if (end == text.size()) break;
        // After a trailing comma the next item is empty and is refused.
        at = end + 1;
    }
    selection.Given = true;
    return true;
}

void AppendNodeRanges(Text& text, const NodeSelection& selection) {
    bool first = true;
    for (int16_t node = 0; node < SelectableNodeCount; ++node) {
        if (!IsSelected(selection, node)) continue;
        int16_t last = node;
        while (IsSelected(selection, static_cast<int16_t>(last + 1))) ++last;
        if (!first) text.AppendByte(',');
        first = false;
        text.AppendDecimal(static_cast<uint32_t>(node));
        if (last > node) {
            text.AppendByte('-');
            text.AppendDecimal(static_cast<uint32_t>(last));
        }
        // Skips the run just written: 1, 2, 3 and 5 give "1-3,5".
        node = last;
    }
}

}  // namespace panelset
