// The host's own runs beyond an update and the list: --where, several
// nodes, and the list of some.
#include "driver/host_sequences.h"

#include "config/wildcat_config.h"
#include "dos/handle_service.h"
#include "driver/main_sequence.h"
#include "errors/failure_report.h"
#include "nodefile/node_layout.h"
#include "nodefile/node_list.h"
#include "nodefile/node_update.h"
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

// --node 1-8,12 and --all: the nodes chosen, each updated as a run for it
// alone would update it.
NodeSelection Updated;

void AddSeveralNodesFacts(FailureFacts& facts, Text& updated) {
    facts.ForSeveralNodes = true;
    facts.NodeInHand = State.Request.NodeNumber;
    AppendNodeRanges(updated, Updated);
    facts.NodesUpdated = updated.View();
}

// How many node records NODEINFO.DAT holds, as --all counts them.
int16_t NodeRecordsInFile() {
    StartRecordAccess();
    OpenNodeInfo(FileOpOpenRead);
    const uint32_t size = MeasureNodeInfo();
    CloseNodeInfo();
    int16_t records = 0;
    while (records <= HighestNode && RecordOffset(records) + RecordSize <= size) ++records;
    return records;
}

// The list of the nodes changed, for a terminal that watches.
const NodeSelection* Listed = nullptr;
const ListWriter* ListedBy = nullptr;
int16_t RecordsSeen = 0;

const ListWriter ChosenNodesWriter = {
    .Begin = [](std::string_view heading) { ListedBy->Begin(heading); },
    .Node =
        [](int16_t node, const NodeFields& fields, bool onDisplay) {
            RecordsSeen = static_cast<int16_t>(node + 1);
            if (IsSelected(*Listed, node)) ListedBy->Node(node, fields, onDisplay);
        },
    .End = [] { ListedBy->End(); },
};

// The list of the chosen nodes only; the number of node records the file held.
int16_t ListChosenNodes(const NodeSelection& chosen, const ListWriter& writer) {
    Listed = &chosen;
    ListedBy = &writer;
    RecordsSeen = 0;
    ListNodes(ChosenNodesWriter);
    CloseNodeInfo();
    return RecordsSeen;
}

// Each chosen node under its own locks, in ascending order; the first that
// fails ends the run, and its line says which were updated before it.  No
// banner: a terminal that watches gets the list of the nodes changed.
[[noreturn]] void RunSeveralNodesSequence() {
    ReadWildcatConfig();
    RejectOldVersion();
    FormNodeInfoPath();
    const NodeRequest asked = State.Request;
    const int16_t last = ChosenNodes.All ? static_cast<int16_t>(NodeRecordsInFile() - 1) : HighestNode;
    AddRunFacts = AddSeveralNodesFacts;
    Updated = NodeSelection{};
    for (int16_t node = 0; node <= last; ++node) {
        if (!ChosenNodes.All && !IsSelected(ChosenNodes, node)) continue;
        State.Request = asked;
        State.Request.NodeNumber = node;
        State.Request.Quiet = true;
        State.NodeNotInitialised = false;
        ReadNodeRecord(State.Request);
        if (!State.NodeNotInitialised) UpdateNodeRecord(State.Request);
        CloseNodeInfo();
        if (State.NodeNotInitialised) {
            State.ExitCode = ExitNodeNotInitialised;
            ExplainNotInitialised(node, State.NodeWork.FileSize);
            Terminate();
        }
        Select(Updated, node);
    }
    AddRunFacts = nullptr;
    State.Request = asked;
    if (!asked.Quiet && Platform->PauseIsWatched()) {
        // The run ends as a list does, with the cursor after its last line.
        State.Request.ListNodes = true;
        ListChosenNodes(Updated, TableFormat.Writer);
    }
    State.ExitCode = ExitUpdated;
    Terminate();
}

// --list --node 3: the chosen nodes only; one the file does not hold is a
// node the host has not set up, as for an update (exit code 3).
[[noreturn]] void RunChosenListSequence() {
    ReadWildcatConfig();
    RejectOldVersion();
    FormNodeInfoPath();
    const int16_t records = ListChosenNodes(ChosenNodes, RequestedFormat().Writer);
    for (int16_t node = records; node < SelectableNodeCount; ++node) {
        if (!IsSelected(ChosenNodes, node)) continue;
        State.ExitCode = ExitNodeNotInitialised;
        ExplainNotInitialised(node, RecordOffset(records));
        Terminate();
    }
    State.ExitCode = ExitListWritten;
    Terminate();
}

}  // namespace

NodeSelection ChosenNodes;

void RunOwnSequences() {
    if (State.Request.ShowWhere) RunWhereSequence();
    if (!ChosenNodes.Given) return;
    if (State.Request.ListNodes) {
        if (!State.Request.Watch && !ChosenNodes.All) RunChosenListSequence();
        return;
    }
    if (ChosenNodes.All || SeveralSelected(ChosenNodes)) RunSeveralNodesSequence();
}

}  // namespace panelset
