// The one fatal path: screen report on rows 20-23, the PANELSET.ERR entry,
// a closing message and a timed end.  Its two entries, HandleFatalError and
// RaiseFailure, are declared with the failure numbers in state/failure.h.
#pragma once

#include "state/failure.h"

namespace panelset {

// From the start of a run until Terminate, a trapped failure enters the
// handler; before and after, RaiseFailure returns.
void ArmFailureTrap();
void DisarmFailureTrap();

}  // namespace panelset
