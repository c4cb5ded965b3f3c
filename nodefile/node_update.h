// The read-modify-write of one node's record in NODEINFO.DAT, keeping the
// node's bit in the active-node bitmap of record 0 in step.
#pragma once

#include "state/program_state.h"

namespace panelset {

// Opens NODEINFO.DAT, reads record 0 and the request's node's record and
// shows the EXISTING column unless quiet; sets NodeNotInitialised when
// either is not in the file.
void ReadNodeRecord(const NodeRequest& request);
// Resolves the request against the record, shows the REVISED column and
// writes what changed back.
void UpdateNodeRecord(NodeRequest& request);

}  // namespace panelset
