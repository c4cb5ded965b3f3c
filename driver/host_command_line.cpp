// The host's own command line: long and short options, one argument each
// as the shell or the batch file passed them.  Texts are taken exactly as
// given, so a caller's name may hold "/", "=", blanks and quotes; numbers
// are whole decimal numbers.  A refusal is one line on standard error and
// exit code 2, with no usage screen: the script that called sees why.
#include "driver/command_line.h"
#include "driver/number_text.h"
#include "driver/request_fields.h"
#include "dos/handle_service.h"
#include "errors/failure_report.h"
#include "state/failure.h"
#include "platform/platform.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

enum OptionKind : uint8_t { NumberOption, TextOption, FlagOption, ListOption, JsonOption, HelpOption, VersionOption };

struct HostOption {
    std::string_view Long;
    char Short;
    OptionKind Kind;
    RequestField Field;  // for number, text and flag options
    bool ChangesNode;    // refused beside --list
};

constexpr HostOption Options[] = {
    {"--node"sv, 'n', NumberOption, NodeField, true},
    {"--baud"sv, 'b', NumberOption, BaudField, true},
    {"--user"sv, 'u', TextOption, UserField, true},
    {"--from"sv, 'f', TextOption, FromField, true},
    {"--operation"sv, 'o', NumberOption, OperationField, true},
    {"--status"sv, 's', NumberOption, StatusField, true},
    {"--deactivate"sv, 'd', FlagOption, DeactivateField, true},
    {"--quiet"sv, 'q', FlagOption, QuietField, false},
    {"--list"sv, 'l', ListOption, RequestFieldCount, false},
    {"--json"sv, 'j', JsonOption, RequestFieldCount, false},
    {"--help"sv, 'h', HelpOption, RequestFieldCount, false},
    {"--version"sv, 'V', VersionOption, RequestFieldCount, false},
};

bool TakesValue(const HostOption& option) { return option.Kind == NumberOption || option.Kind == TextOption; }

struct Argument {
    Text Bytes;         // the first TextCapacity bytes
    uint16_t Length;    // the whole length
    uint16_t Replaced;  // characters code page 437 lacks
    bool Whole() const { return Length <= TextCapacity; }
};

bool ReadArgument(uint16_t index, Argument& argument) {
    argument = Argument{};
    uint16_t length = 0;
    uint16_t replaced = 0;
    if (!Platform->GetArgument(index, argument.Bytes.Bytes, TextCapacity, &length, &replaced)) return false;
    argument.Length = length;
    argument.Bytes.Length = length < TextCapacity ? length : TextCapacity;
    argument.Replaced = replaced;
    return true;
}

// What the options asked for beyond the request's own fields.
struct HostLine {
    bool NodeGiven;
    bool List;
    bool Json;
    const HostOption* NodeChange;  // the first option that changes a node
};

[[noreturn]] void Refuse(uint8_t problem, std::string_view option, std::string_view value = {}, int32_t highest = 0) {
    State.ExitCode = ExitUnusableRequest;
    ExplainHostLineRefused(problem, option, value, highest);
    Platform->ExitProcess(State.ExitCode);
    for (;;) {
    }
}

// The help page or the version line on standard output, and exit code 0;
// one that cannot be delivered is a failure like a list's.
[[noreturn]] void PrintHostText(uint8_t kind) {
    std::string_view text = Platform->HostText(kind);
    uint16_t outcome = 0;
    while (!text.empty() && outcome == 0) {
        size_t end = 0;
        while (end < text.size() && text[end] != '\n') ++end;
        outcome = Platform->WriteStandardOutput(reinterpret_cast<const uint8_t*>(text.data()),
                                                static_cast<uint16_t>(end));
        text = Tail(text, end + 1);
    }
    if (outcome == 0) outcome = Platform->FlushStandardOutput();
    State.ExitCode = ExitHelpGiven;
    if (outcome != 0) {
        State.ExitCode = ExitFatalError;
        State.FileCall = FileCallStandardOutput;
        State.ECode = DosCallOutcome(outcome);
        ExplainFatalFailure(FailureNone);
    }
    Platform->ExitProcess(State.ExitCode);
    for (;;) {
    }
}

// A whole decimal number with an optional sign, within the field's range.
bool ReadWholeNumber(std::string_view text, RequestField field, int32_t& value) {
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits = Tail(digits, 1);
    if (digits.empty()) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    ParsedNumber number;
    TextToNumber(text, number);
    return RoundToInt32(number, value) && InRange(field, value);
}

void Apply(const HostOption& option, std::string_view value, const Argument& from, HostLine& line) {
    if (option.ChangesNode && line.NodeChange == nullptr) line.NodeChange = &option;
    switch (option.Kind) {
    case NumberOption: {
        int32_t number = 0;
        if (!from.Whole() || !ReadWholeNumber(value, option.Field, number))
            Refuse(UsageBadNumber, option.Long, value, HighestValue(option.Field));
        StoreNumber(option.Field, number);
        if (option.Field == NodeField) line.NodeGiven = true;
        break;
    }
    case TextOption:
        if (!from.Whole()) RaiseFailure(FailureOutOfTextSpace);
        if (from.Replaced > 0) Platform->NoteReplacedCharacters(option.Long, from.Replaced);
        StoreText(option.Field, value);
        break;
    case FlagOption: StoreFlag(option.Field); break;
    case ListOption: line.List = true; break;
    case JsonOption: line.Json = true; break;
    case HelpOption: PrintHostText(HostTextHelp);
    case VersionOption: PrintHostText(HostTextVersion);
    }
}

// The value that follows as the next argument, whatever it looks like:
// "--user -x" names a caller "-x".
uint16_t ApplyWithNextArgument(const HostOption& option, uint16_t index, Argument& value, HostLine& line) {
    if (!ReadArgument(static_cast<uint16_t>(index + 1), value)) Refuse(UsageMissingValue, option.Long);
    Apply(option, value.Bytes.View(), value, line);
    return static_cast<uint16_t>(index + 1);
}

// "--name", "--name=value" or "--name value"; returns the last argument used.
uint16_t TakeLongOption(uint16_t index, const Argument& argument, HostLine& line) {
    std::string_view text = argument.Bytes.View();
    uint16_t equals = FindPosition(text, "="sv);
    std::string_view name = equals > 0 ? Head(text, equals - 1u) : text;
    for (const HostOption& option : Options) {
        if (option.Long != name) continue;
        if (equals == 0 && TakesValue(option)) {
            Argument value;
            return ApplyWithNextArgument(option, index, value, line);
        }
        std::string_view value = Tail(text, equals);
        if (equals > 0 && !TakesValue(option)) Refuse(UsageValueNotTaken, option.Long, value);
        Apply(option, value, argument, line);
        return index;
    }
    Refuse(UsageUnknownOption, name);
}

// "-dq", "-n3" or "-n 3": letters that take no value may stand together,
// and the rest of the argument after one that takes a value is its value.
uint16_t TakeShortOptions(uint16_t index, const Argument& argument, HostLine& line) {
    std::string_view text = argument.Bytes.View();
    for (size_t at = 1; at < text.size(); ++at) {
        const HostOption* found = nullptr;
        for (const HostOption& option : Options)
            if (option.Short == text[at]) found = &option;
        if (found == nullptr) {
            Text shown;
            shown.Assign("-"sv);
            shown.AppendByte(static_cast<uint8_t>(text[at]));
            Refuse(UsageUnknownOption, shown.View());
        }
        if (!TakesValue(*found)) {
            Apply(*found, {}, argument, line);
            continue;
        }
        if (at + 1 < text.size()) {
            Apply(*found, Tail(text, at + 1), argument, line);
            return index;
        }
        Argument value;
        return ApplyWithNextArgument(*found, index, value, line);
    }
    return index;
}

// An argument that is no option: the DOS-style line is not mixed in, and
// nothing else stands on its own.
[[noreturn]] void RefuseOperand(std::string_view text) {
    bool dosStyle = !text.empty() && (text[0] == '/' || text[0] == '@');
    Refuse(dosStyle ? UsageMixedSwitches : UsageStrayArgument, {}, text);
}

void Finish(const HostLine& line) {
    if (line.Json && !line.List) Refuse(UsageJsonWithoutList, "--json"sv);
    if (line.List) {
        if (line.NodeChange != nullptr) Refuse(UsageListWithUpdate, line.NodeChange->Long);
        State.Request.ListNodes = true;
        if (line.Json) State.Request.ListAs = ListFormat::Json;
        return;
    }
    if (!line.NodeGiven) Refuse(UsageNoNodeOption, "--node"sv);
}

bool HostCommandLineGiven() {
    uint8_t first = 0;
    uint16_t length = 0;
    uint16_t replaced = 0;
    return Platform->GetArgument(0, &first, 1, &length, &replaced) && length > 0 && first == '-';
}

// A DOS-style line that also names one of the options is refused: the
// option would be taken as text.
void RefuseOptionsAmongSwitches() {
    Argument argument;
    for (uint16_t index = 1; ReadArgument(index, argument); ++index) {
        std::string_view text = argument.Bytes.View();
        uint16_t equals = FindPosition(text, "="sv);
        std::string_view name = equals > 0 ? Head(text, equals - 1u) : text;
        for (const HostOption& option : Options)
            if (option.Long == name) Refuse(UsageOptionAmongSwitches, option.Long, text);
    }
}

void ParseHostCommandLine() {
    HostLine line{};
    bool optionsEnded = false;
    Argument argument;
    for (uint16_t index = 0; ReadArgument(index, argument); ++index) {
        std::string_view text = argument.Bytes.View();
        if (!optionsEnded && text == "--"sv) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || text.size() < 2 || text[0] != '-') RefuseOperand(text);
        index = text[1] == '-' ? TakeLongOption(index, argument, line) : TakeShortOptions(index, argument, line);
    }
    Finish(line);
}

bool ReadOwnCommandLine() {
    if (!HostCommandLineGiven()) {
        RefuseOptionsAmongSwitches();
        return false;
    }
    if (Platform->OwnCommandLineChosen != nullptr) Platform->OwnCommandLineChosen();
    ParseHostCommandLine();
    if (Platform->SetUpHost != nullptr) {
        HostSetup setup{};
        setup.Quiet = State.Request.Quiet;
        Platform->SetUpHost(&setup);
    }
    return true;
}

}  // namespace

void RunPanelsetOnHost() {
    ReadHostCommandLine = ReadOwnCommandLine;
    RunPanelset();
}

}  // namespace panelset
