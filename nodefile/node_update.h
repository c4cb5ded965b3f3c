// The read-modify-write of one node's record in NODEINFO.DAT, keeping the
// node's bit in the active-node bitmap of record 0 in step.
#pragma once

namespace panelset {

// Opens NODEINFO.DAT, reads record 0 and the node's record and shows the
// EXISTING column; sets NodeNotInitialised when either is not in the file.
void ReadNodeRecord();
// Applies the request, shows the REVISED column and writes the records back.
void UpdateNodeRecord();

}  // namespace panelset
