// The host's own runs beyond an update and the list: --where.
#include "driver/host_sequences.h"

#include "config/wildcat_config.h"
#include "dos/handle_service.h"
#include "driver/main_sequence.h"
#include "errors/failure_report.h"
#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

namespace {

// One line of --where, or the end of a run that cannot write it.
void TellWhere(uint8_t item, std::string_view dosName = {}, bool alongPath = false) {
    const uint16_t outcome = Platform->TellWhere(item, dosName, alongPath);
    if (outcome == 0) return;
    State.ExitCode = ExitFatalError;
    State.FileCall = FileCallStandardOutput;
    State.CallFailure = DosCallOutcome(outcome);
    ExplainFatalFailure(FailureNone);
    Terminate();
}

// Where each file of a run is: the host names its own settings, then
// MAKEWILD.DAT as the search finds it and NODEINFO.DAT as it names it.  A
// file that cannot be found or used ends the run as it would end an
// update, after the lines of what was found.
[[noreturn]] void RunWhereSequence() {
    TellWhere(WhereSettings);
    ReadWildcatConfig();
    // The file last opened is MAKEWILD.DAT, under the name the search found.
    TellWhere(WhereMakewild, State.FileInHand.View(), State.Config.FoundAlongPath);
    RejectOldVersion();
    FormNodeInfoPath();
    StartRecordAccess();
    OpenNodeInfo(FileOpOpenRead);
    TellWhere(WhereNodeInfo, State.NodeInfoPath.View());
    CloseNodeInfo();
    State.ExitCode = ExitWhereTold;
    Terminate();
}

}  // namespace

void RunOwnSequences() {
    if (State.Request.ShowWhere) RunWhereSequence();
}

}  // namespace panelset
