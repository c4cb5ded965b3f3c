// The runs of the host's own command line beyond an update and the list.
#pragma once

namespace panelset {

// Runs the one the request asks for, to the end of the run; returns when it
// asks for none of them.
void RunOwnSequences();

}  // namespace panelset
