#include "state/program_state.h"

namespace panelset {

ProgramState State;

void ResetProgramState() {
    // A byte-wise clear: the state is plain data, and this avoids a
    // temporary of the state's size on a small real-mode stack.
    __builtin_memset(&State, 0, sizeof State);
}

}  // namespace panelset
