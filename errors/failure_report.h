// Why a run ends without an update, handed once a run to the host
// (PlatformOps::ExplainFailure) so that it can say so in its own words.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "state/text.h"

namespace panelset {

// What a run of the host's own adds to the facts of its failure (the nodes
// of a run for several), set by that run; `scratch` holds its texts.
extern void (*AddRunFacts)(FailureFacts& facts, Text& scratch);

// The fatal handler's entry: `failureNumber` 0 for a direct entry.
void ExplainFatalFailure(int16_t failureNumber);
// Where the fatal path's log entry went: `failureNumber` 0 when it was
// written, else the failure that kept it out.
void ExplainErrorLog(int16_t failureNumber);
// The name of the fatal path's log, in the current directory.
constexpr std::string_view ErrorLogName = ErrorLogDosName;

// The node's record is not in NODEINFO.DAT, which holds `fileSize` bytes.
void ExplainNotInitialised(int16_t nodeNumber, uint32_t fileSize);
// An unusable non-empty command line (UsageProblem); `number` and
// `switchLetter` are the rejected value and its switch, where there is one,
// and `value` its text where it was no number.
void ExplainUnusableRequest(uint8_t problem, int32_t number = 0, char switchLetter = 0, std::string_view value = {});
// A refused host command line: the option as the table spells it (or as
// given, when it is in no table), the value given, and the highest value a
// number option takes.
void ExplainHostLineRefused(uint8_t problem, std::string_view option, std::string_view value, int32_t highest);

}  // namespace panelset
