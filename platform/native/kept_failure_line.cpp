#include "platform/native/kept_failure_line.h"

namespace panelset::native {
namespace {

std::string Notes;
std::string Line;

}  // namespace

void KeepFailureLine(const FailureFacts& facts, const HostNaming& naming) { Line = FailureLine(facts, naming); }

void KeepOwnFailureLine(std::string_view line) { Line = line; }

void AddErrorLogSentence(const ErrorLogFacts& facts, const HostNaming& naming) {
    if (!Line.empty()) Line += ErrorLogSentence(facts, naming);
}

void KeepReplacedCharactersNote(std::string_view option, uint16_t count) {
    Notes += ReplacedCharactersLine(option, count) + "\n";
}

std::string TakeKeptFailureText() {
    // A failed run stored no text: its note would tell of a "?" that is not there.
    std::string text = Line.empty() ? std::move(Notes) : Line + "\n";
    Notes.clear();
    Line.clear();
    return text;
}

}  // namespace panelset::native
