// The read-only node list: every node record of NODEINFO.DAT on standard
// output, in the request's format (state/list_format.h).
#pragma once

#include <cstdint>

#include "state/list_format.h"

namespace panelset {

// Opens NODEINFO.DAT for reading, deny-none, and hands `writer` the BBS
// heading and each whole node record (nodes 0 to 250).  Each node is handed
// over as the file held its display bit and its record together: the whole
// file read under one shared lock where the host has the memory, else the
// two records under both their locks, a node at a time.  The list is
// written once the backend has delivered every line.
void ListNodes(const ListWriter& writer);
// One line to standard output; a line that cannot be written is fatal.
void WriteListLine(const uint8_t* bytes, uint16_t length);

}  // namespace panelset
