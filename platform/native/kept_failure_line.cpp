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
    std::string text = std::move(Notes);
    if (!Line.empty()) text += Line + "\n";
    Notes.clear();
    Line.clear();
    return text;
}

}  // namespace panelset::native
