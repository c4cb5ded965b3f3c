// The read-only node list: every node record of NODEINFO.DAT on standard
// output, as a line of plain text in fixed columns, or as JSON
// (nodefile/node_list_json.h).
#pragma once

#include <cstdint>

namespace panelset {

// Opens NODEINFO.DAT for reading, deny-none, and writes the list: the BBS
// heading, the column header, a line per whole node record (nodes 0 to 250)
// and the legend, or the same records as one JSON document.  Each node is
// shown as the file held its display bit and its record together: the whole
// file read under one shared lock where the host has the memory, else the
// two records under both their locks, a node at a time.
void ListNodes();
// One line to standard output; a line that cannot be written is fatal.
void WriteListLine(const uint8_t* bytes, uint16_t length);

}  // namespace panelset
