#include "errors/failure_report.h"

#include "errors/fatal_error.h"
#include "nodefile/node_layout.h"
#include "nodefile/node_update.h"
#include "platform/platform.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// One line a run: a failure met while the first is being reported (the
// error log, say) does not replace it.
bool FirstExplanation() {
    if (State.FailureExplained == True) return false;
    State.FailureExplained = True;
    return true;
}

void Tell(const FailureFacts& facts) { Platform->ExplainFailure(&facts); }

// Trapped failures from 53 on are those of the text files.
constexpr int16_t FirstFileFailure = FailureFileNotFound;

}  // namespace

void ExplainFatalFailure(int16_t failureNumber) {
    if (!FirstExplanation()) return;
    FailureFacts facts{};
    facts.ECode = State.ECode;
    facts.FailureNumber = failureNumber;
    facts.Text = State.ErrorText.View();
    facts.DosName = State.FileInHand.View();
    if (failureNumber > 0) {
        facts.Kind = FailureKindTrapped;
        if (failureNumber < FirstFileFailure) facts.DosName = {};
    } else if (State.LocatingConfig == True) {
        facts.Kind = FailureKindConfigNotFound;
        facts.DosName = "MAKEWILD.DAT"sv;
    } else if (State.ECode != 0) {
        const NodeFileWork& work = State.NodeWork;
        facts.Kind = FailureKindFileCall;
        facts.Call = State.FileCall;
        facts.Attempts = work.RetryCount > 0 ? work.RetryCount : 1;
        facts.RetryHundredths = work.RetryCount > RetryLimit ? work.RetryHundredths : 0;
    } else {
        facts.Kind = FailureKindMessage;
    }
    Tell(facts);
}

void ExplainNotInitialised() {
    if (!FirstExplanation()) return;
    FailureFacts facts{};
    facts.Kind = FailureKindNotInitialised;
    facts.Number = State.Request.NodeNumber;
    facts.DosName = State.NodeInfoPath.View();
    uint32_t records = State.FileSize / RecordSize;
    if (records > 0) --records;  // record 0 is the file's header, not a node
    facts.RecordCount = static_cast<uint16_t>(records > 0xFFFF ? 0xFFFF : records);
    Tell(facts);
}

void ExplainUnusableRequest(uint8_t problem, int32_t number, char switchLetter) {
    if (!FirstExplanation()) return;
    FailureFacts facts{};
    facts.Kind = FailureKindUsage;
    facts.Usage = problem;
    facts.Number = number;
    facts.Switch = switchLetter;
    facts.MatchCount = State.MatchCount;
    if (problem == UsageNoResponseFile) facts.DosName = Tail(State.CommandText.View(), 1);
    if (problem == UsageNoNodeLine) facts.DosName = State.FileInHand.View();
    Tell(facts);
}

}  // namespace panelset
