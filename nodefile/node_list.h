// The read-only node list: every node record of NODEINFO.DAT as one line of
// plain text on standard output, in fixed columns a script can cut.
#pragma once

namespace panelset {

// Opens NODEINFO.DAT for reading, deny-none, and writes the list: the BBS
// heading, the column header, a line per whole node record (nodes 0 to 250)
// and the legend.  Each record is read under a brief lock of its own.
void ListNodes();

}  // namespace panelset
