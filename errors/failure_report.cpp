/*
 * Gathers the facts of a failed run in one static record and hands them to the platform. Each
 * entry that explains a failure calls Begin, fills in what it knows and ends with Tell; Begin lets
 * the first failure through and turns later ones away. The outcome of the error log travels
 * separately, under its own flag, because it is known only after the failure itself has been told.
 */
#include "errors/failure_report.h"

#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constinit FailureFacts Facts{};

// Starts the run's one set of facts; false when they are told already, as
// for a failure met while the first is being reported (the error log, say).
bool Begin(uint8_t kind) {
    if (State.FailureExplained) return false;
    State.FailureExplained = true;
    Facts = FailureFacts{};
    Facts.Kind = kind;
    return true;
}

void Tell() {
    Text scratch;
    scratch.Clear();
    // The added texts live in `scratch` on this stack frame, so the views in Facts that point to
    // them hold only until Tell returns.
    if (AddRunFacts != nullptr) AddRunFacts(Facts, scratch);
    Platform->ExplainFailure(&Facts);
}

// Trapped failures from 53 on are those of the text files.
constexpr int16_t FirstFileFailure = FailureFileNotFound;

// The order of the tests decides: a trapped number wins over everything, and a call that failed
// during the search for the configuration counts as "config not found", not as a file call.
uint8_t FatalKind(int16_t failureNumber) {
    if (failureNumber > 0) return FailureKindTrapped;
    if (State.LocatingConfig) return FailureKindConfigNotFound;
    if (Failed(State.CallFailure)) return FailureKindFileCall;
    return FailureKindMessage;
}

}  // namespace

void (*AddRunFacts)(FailureFacts& facts, Text& scratch) = nullptr;

void ExplainFatalFailure(int16_t failureNumber) {
    if (!Begin(FatalKind(failureNumber))) return;
    Facts.Failure = State.CallFailure;
    Facts.FailureNumber = failureNumber;
    Facts.Text = State.ErrorText.View();
    Facts.DosName = State.FileInHand.View();
    if (Facts.Kind == FailureKindFileCall) {
        Facts.Call = State.FileCall;
        RetryFacts retries = RetriesOfCallInHand();
        Facts.Attempts = retries.Attempts;
        Facts.RetryHundredths = retries.Hundredths;
    }
    // Trapped failures below 53, such as 14 for text space, are not about a text file, so the name
    // taken from FileInHand above would mislead.
    if (Facts.Kind == FailureKindTrapped && failureNumber < FirstFileFailure) Facts.DosName = {};
    if (Facts.Kind == FailureKindConfigNotFound) Facts.DosName = "MAKEWILD.DAT"sv;
    Tell();
}

void ExplainErrorLog(int16_t failureNumber) {
    // The first outcome stands: a failure while closing the log, after its entry was reported as
    // written, changes nothing here.
    if (State.ErrorLogExplained) return;
    State.ErrorLogExplained = true;
    ErrorLogFacts facts{};
    facts.Written = failureNumber == FailureNone;
    facts.DosName = ErrorLogName;
    if (!facts.Written) {
        facts.FailureNumber = failureNumber;
        facts.Failure = State.TextFileFailure;
    }
    Platform->ExplainErrorLog(&facts);
}

void ExplainNotInitialised(int16_t nodeNumber, uint32_t fileSize) {
    if (!Begin(FailureKindNotInitialised)) return;
    Facts.Number = nodeNumber;
    Facts.DosName = State.NodeInfoPath.View();
    // A partial record at the end is not counted: 2500 bytes are 10 whole records of 241, so 9
    // nodes. For an empty file the count stays 0; an unguarded decrement would wrap and be
    // reported as 65535.
    uint32_t records = fileSize / RecordSize;
    if (records > 0) --records;  // record 0 is the file's header, not a node
    Facts.RecordCount = static_cast<uint16_t>(records > 0xFFFF ? 0xFFFF : records);
    Tell();
}

void ExplainUnusableRequest(uint8_t problem, int32_t number, char switchLetter, std::string_view value) {
    if (!Begin(FailureKindUsage)) return;
    Facts.Usage = problem;
    Facts.Number = number;
    Facts.Switch = switchLetter;
    Facts.Value = value;
    Facts.MatchCount = State.MatchCount;
    if (problem == UsageNoResponseFile) Facts.DosName = Tail(State.CommandText.View(), 1);
    if (problem == UsageNoNodeLine) Facts.DosName = State.FileInHand.View();
    Tell();
}

void ExplainHostLineRefused(uint8_t problem, std::string_view option, std::string_view value, int32_t highest) {
    if (!Begin(FailureKindUsage)) return;
    Facts.Usage = problem;
    Facts.Option = option;
    Facts.Value = value;
    // Number carries the highest allowed value here, whereas ExplainUnusableRequest puts the
    // rejected value in it.
    Facts.Number = highest;
    Tell();
}

}  // namespace panelset
