// The runs of the host's own command line beyond an update and the list.
#pragma once

#include "state/node_selection.h"

namespace panelset {

// The nodes the host's own line chose (--node 1-8,12, --all).
extern NodeSelection ChosenNodes;

// Runs the one the request asks for, to the end of the run; returns when it
// asks for none of them.
void RunOwnSequences();

}  // namespace panelset
