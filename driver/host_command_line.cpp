// The host's own command line: long and short options, one argument each
// as the shell or the batch file passed them.  Texts are taken exactly as
// given, so a caller's name may hold "/", "=", blanks and quotes; numbers
// are whole decimal numbers.  A refusal is one line on standard error and
// exit code 2, with no usage screen: the script that called sees why.
#include "driver/command_line.h"
#include "driver/help_page.h"
#include "driver/host_sequences.h"
#include "driver/number_text.h"
#include "driver/option_table.h"
#include "driver/request_fields.h"
#include "dos/handle_service.h"
#include "driver/main_sequence.h"
#include "nodefile/node_list.h"
#include "nodefile/node_watch.h"
#include "errors/failure_report.h"
#include "state/failure.h"
#include "platform/platform.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// The most arguments the line is read for; a longer line is refused.
constexpr uint32_t ArgumentLimit = 65535;

struct Argument {
    uint32_t Index;
    Text Bytes;       // its first TextCapacity characters
    uint32_t Length;  // all of them
    bool Whole() const { return Length <= TextCapacity; }
};

bool ReadArgument(uint32_t index, Argument& argument) {
    argument.Index = index;
    uint32_t length = 0;
    uint16_t replaced = 0;
    if (!Platform->GetArgument(index, 0, argument.Bytes.Bytes, TextCapacity, &length, &replaced)) return false;
    argument.Length = length;
    argument.Bytes.Length = static_cast<uint16_t>(length < TextCapacity ? length : TextCapacity);
    return true;
}

// What the options asked for beyond the request's own fields.
struct HostLine {
    bool NodeGiven;
    const OptionRow* NodeChange;   // the first option that changes a node
    const OptionRow* FieldChange;  // ... beyond choosing the nodes, which a list may do
    const OptionRow* NotWhere;     // the first option that --where does not go with
    const OptionRow* Format;       // the last list format asked for
    HostSetup Setup;
    uint16_t Replaced[RequestFieldCount];  // of the text each field keeps, the characters code page 437 lacks
};

// A host's name is read by the host as it spells it: where it begins in
// the arguments is all the core keeps of it.
HostNameArgument HostNameAt(std::string_view value, const Argument& from) {
    const char* start = reinterpret_cast<const char*>(from.Bytes.Bytes);
    // Fewer than ArgumentLimit arguments are read: the index fits.
    return {true, static_cast<uint16_t>(from.Index), static_cast<uint16_t>(value.data() - start)};
}

[[noreturn]] void Refuse(uint8_t problem, std::string_view option, std::string_view value = {}, int32_t highest = 0) {
    State.ExitCode = ExitUnusableRequest;
    ExplainHostLineRefused(problem, option, value, highest);
    Platform->ExitProcess(State.ExitCode);
    for (;;) {
    }
}

// Seconds as decimal digits with an optional fraction ("1", "0.25"), in
// hundredths from 1 to the row's limit in seconds; false for anything else.
bool ReadSeconds(std::string_view text, int32_t limit, uint32_t& hundredths) {
    uint32_t whole = 0, fraction = 0, fractionDigits = 0, digits = 0;
    bool inFraction = false;
    for (char c : text) {
        if (c == '.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        ++digits;
        if (!inFraction && whole <= static_cast<uint32_t>(limit)) whole = whole * 10 + static_cast<uint32_t>(c - '0');
        else if (inFraction && ++fractionDigits <= 2) fraction = fraction * 10 + static_cast<uint32_t>(c - '0');
    }
    if (digits == 0 || whole > static_cast<uint32_t>(limit)) return false;
    if (fractionDigits == 1) fraction *= 10;
    hundredths = whole * 100 + fraction;
    return hundredths >= 1 && hundredths <= static_cast<uint32_t>(limit) * 100;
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

// A text option's value: what the field stores of it, however long the
// argument, and how many of those characters code page 437 lacks.
void ApplyText(const OptionRow& option, const Argument& from, uint16_t start, HostLine& line) {
    Text value;
    uint32_t length = 0;
    uint16_t replaced = 0;
    uint16_t stored = static_cast<uint16_t>(option.Limit);
    Platform->GetArgument(from.Index, start, value.Bytes, stored, &length, &replaced);
    value.Length = static_cast<uint16_t>(length < stored ? length : stored);
    StoreText(option.Field, value.View());
    line.Replaced[option.Field] = replaced;
}

// `value` is the argument's from character `start` on, as far as it holds.
void Apply(const OptionRow& option, const Argument& from, uint16_t start, HostLine& line) {
    if ((option.Use & ChangesTheNode) != 0 && line.NodeChange == nullptr) line.NodeChange = &option;
    if ((option.Use & UsedInWhere) == 0 && line.NotWhere == nullptr) line.NotWhere = &option;
    const bool choosesNodes = option.Field == NodeField || option.Field == AllField;
    if ((option.Use & ChangesTheNode) != 0 && !choosesNodes && line.FieldChange == nullptr) line.FieldChange = &option;
    std::string_view value = Tail(from.Bytes.View(), start);
    switch (option.Kind) {
    case OptionKind::Number: {
        int32_t number = 0;
        if (!from.Whole() || !ReadWholeNumber(value, option.Field, number))
            Refuse(UsageBadNumber, option.Long, value, HighestValue(option.Field));
        StoreNumber(option.Field, number);
        if (option.Field == NodeField) line.NodeGiven = true;
        break;
    }
    case OptionKind::Text: ApplyText(option, from, start, line); break;
    case OptionKind::Flag:
        if (option.Field == AllField) ChosenNodes.All = ChosenNodes.Given = true;
        else StoreFlag(option.Field);
        break;
    case OptionKind::Format:
        StoreFormat(*option.Format);
        line.Format = &option;
        break;
    case OptionKind::NodeList: {
        // One number keeps the rules of a number option; a list or a range
        // is read as one.  --all before it stays in force, to be refused.
        const bool all = ChosenNodes.All;
        const bool list = value.find(',') != std::string_view::npos ||
                          Tail(value, 1).find('-') != std::string_view::npos;
        int32_t number = 0;
        if (!list && (!from.Whole() || !ReadWholeNumber(value, NodeField, number)))
            Refuse(UsageBadNumber, option.Long, value, HighestValue(NodeField));
        if (list && (!from.Whole() || !ReadNodeList(value, static_cast<int16_t>(option.Limit), ChosenNodes)))
            Refuse(UsageBadNodeList, option.Long, value, option.Limit);
        if (!list) {
            ChosenNodes = NodeSelection{};
            ChosenNodes.Given = true;
            Select(ChosenNodes, static_cast<int16_t>(number));
        }
        ChosenNodes.All = all;
        StoreNumber(NodeField, FirstSelected(ChosenNodes));
        line.NodeGiven = true;
        break;
    }
    case OptionKind::Folder:
    case OptionKind::File:
        if (value.empty()) Refuse(UsageMissingValue, option.Long);
        (option.Field == BbsField ? line.Setup.Bbs : line.Setup.Log) = HostNameAt(value, from);
        break;
    case OptionKind::Seconds:
        if (!from.Whole() || !ReadSeconds(value, option.Limit, State.Request.WatchIntervalHundredths))
            Refuse(UsageBadInterval, option.Long, value, option.Limit);
        break;
    case OptionKind::Help: PrintHelpPage();
    case OptionKind::Version: PrintVersionLine();
    default: break;
    }
}

// The value that follows as the next argument, whatever it looks like:
// "--user -x" names a caller "-x".
uint32_t ApplyWithNextArgument(const OptionRow& option, uint32_t index, HostLine& line) {
    Argument value;
    if (!ReadArgument(index + 1, value)) Refuse(UsageMissingValue, option.Long);
    Apply(option, value, 0, line);
    return index + 1;
}

// The option a long one ("--name" or "--name=value") names, if any; `equals`
// gets the 1-based place of its "=", 0 for none.
const OptionRow* RowOfLongOption(std::string_view text, uint16_t& equals) {
    equals = FindPosition(text, "="sv);
    const std::string_view name = equals > 0 ? Head(text, equals - 1u) : text;
    for (const OptionRow& option : OptionTable())
        if (option.Long == name) return &option;
    return nullptr;
}

// "--name", "--name=value" or "--name value"; returns the last argument used.
uint32_t TakeLongOption(const Argument& argument, HostLine& line) {
    std::string_view text = argument.Bytes.View();
    uint16_t equals = 0;
    const OptionRow* option = RowOfLongOption(text, equals);
    if (option == nullptr) Refuse(UsageUnknownOption, equals > 0 ? Head(text, equals - 1u) : text);
    if (equals == 0 && TakesValue(*option)) return ApplyWithNextArgument(*option, argument.Index, line);
    if (equals > 0 && !TakesValue(*option)) Refuse(UsageValueNotTaken, option->Long, Tail(text, equals));
    Apply(*option, argument, equals, line);
    return argument.Index;
}

const OptionRow* RowOfLetter(char letter) {
    for (const OptionRow& option : OptionTable())
        if (option.Short != 0 && option.Short == letter) return &option;
    return nullptr;
}

// "-dq", "-n3" or "-n 3": letters that take no value may stand together,
// and the rest of the argument after one that takes a value is its value.
uint32_t TakeShortOptions(const Argument& argument, HostLine& line) {
    std::string_view text = argument.Bytes.View();
    for (size_t at = 1; at < text.size(); ++at) {
        const OptionRow* found = RowOfLetter(text[at]);
        // "-q-" is no "--": a dash among the letters is named as one.
        if (found == nullptr && text[at] == '-') Refuse(UsageDashAmongLetters, {}, text);
        if (found == nullptr) {
            Text shown;
            shown.Assign("-"sv);
            shown.AppendByte(static_cast<uint8_t>(text[at]));
            Refuse(UsageUnknownOption, shown.View());
        }
        if (!TakesValue(*found)) {
            Apply(*found, argument, static_cast<uint16_t>(text.size()), line);
            continue;
        }
        if (at + 1 < text.size()) {
            Apply(*found, argument, static_cast<uint16_t>(at + 1), line);
            return argument.Index;
        }
        return ApplyWithNextArgument(*found, argument.Index, line);
    }
    return argument.Index;
}

// An argument that is no option: the DOS-style line is not mixed in, and
// nothing else stands on its own.
[[noreturn]] void RefuseOperand(std::string_view text) {
    bool dosStyle = !text.empty() && (text[0] == '/' || text[0] == '@');
    Refuse(dosStyle ? UsageMixedSwitches : UsageStrayArgument, {}, text);
}

void Finish(const HostLine& line) {
    const NodeRequest& request = State.Request;
    if (request.ShowWhere) {
        if (line.NotWhere != nullptr) Refuse(UsageWhereWithOthers, line.NotWhere->Long);
        return;
    }
    if (line.Format != nullptr && !request.ListNodes) Refuse(UsageFormatWithoutList, line.Format->Long);
    if (request.Watch && !request.ListNodes) Refuse(UsageWatchWithoutList, RowOf(WatchField).Long);
    if (request.WatchIntervalHundredths != 0 && !request.Watch)
        Refuse(UsageIntervalWithoutWatch, RowOf(IntervalField).Long);
    if (request.ListNodes) {
        // --node and --all choose the nodes listed; nothing else may change one.
        if (line.FieldChange != nullptr) Refuse(UsageListWithUpdate, line.FieldChange->Long);
        if (request.Watch && (Platform->AwaitChange == nullptr || Platform->NodeFileArea == nullptr))
            Refuse(UsageCannotWatch, RowOf(WatchField).Long);
        return;
    }
    if (ChosenNodes.All) {
        if (line.NodeGiven) Refuse(UsageAllWithNode, RowOf(AllField).Long);
        if (line.FieldChange == nullptr) Refuse(UsageAllWithoutChange, RowOf(AllField).Long);
        return;
    }
    if (!line.NodeGiven) Refuse(UsageNoNodeOption, RowOf(NodeField).Long);
}

// Only once the line is usable, and only for the texts the update stores:
// the last one given for each field, none when the node is deactivated.
void NoteReplacedCharacters(const HostLine& line) {
    if (State.Request.Deactivate) return;
    for (const OptionRow& option : OptionTable())
        if (option.Kind == OptionKind::Text && line.Replaced[option.Field] > 0)
            Platform->NoteReplacedCharacters(option.Long, line.Replaced[option.Field]);
}

bool HostCommandLineGiven() {
    uint8_t first = 0;
    uint32_t length = 0;
    uint16_t replaced = 0;
    return Platform->GetArgument(0, 0, &first, 1, &length, &replaced) && length > 0 && first == '-';
}

void RefuseTooManyArguments() {
    Argument beyond;
    if (ReadArgument(ArgumentLimit, beyond)) Refuse(UsageTooManyArguments, {}, {}, ArgumentLimit);
}

// One of the options, long or short ("--user=x", "-d", "-u", "-n2"),
// whatever follows its name.
bool NamesAnOption(std::string_view text) {
    if (text.size() >= 2 && text[0] == '-' && text[1] != '-') return RowOfLetter(text[1]) != nullptr;
    uint16_t equals = 0;
    return RowOfLongOption(text, equals) != nullptr;
}

// A DOS-style line that also names one of the options is refused: the
// option would be taken as text, or be lost.
void RefuseOptionsAmongSwitches() {
    Argument argument;
    for (uint32_t index = 1; ReadArgument(index, argument); ++index)
        if (NamesAnOption(argument.Bytes.View())) Refuse(UsageOptionAmongSwitches, {}, argument.Bytes.View());
}

HostSetup ParseHostCommandLine() {
    HostLine line{};
    bool optionsEnded = false;
    Argument argument;
    for (uint32_t index = 0; ReadArgument(index, argument); ++index) {
        std::string_view text = argument.Bytes.View();
        if (!optionsEnded && text == "--"sv) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || text.size() < 2 || text[0] != '-') RefuseOperand(text);
        index = text[1] == '-' ? TakeLongOption(argument, line) : TakeShortOptions(argument, line);
    }
    Finish(line);
    NoteReplacedCharacters(line);
    line.Setup.Quiet = State.Request.Quiet || State.Request.ShowWhere;
    return line.Setup;
}

bool ReadOwnCommandLine() {
    RefuseTooManyArguments();
    if (!HostCommandLineGiven()) {
        RefuseOptionsAmongSwitches();
        return false;
    }
    if (Platform->OwnCommandLineChosen != nullptr) Platform->OwnCommandLineChosen();
    const HostSetup setup = ParseHostCommandLine();
    if (Platform->SetUpHost != nullptr) Platform->SetUpHost(&setup);
    return true;
}

}  // namespace

void RunPanelsetOnHost() {
    // A run's own choice: a program that runs several in one process (the
    // fake's tests, the fuzzers) must not inherit the last one's nodes.
    ChosenNodes = NodeSelection{};
    ReadHostCommandLine = ReadOwnCommandLine;
    WatchNodeList = [] {
        const bool some = ChosenNodes.Given && !ChosenNodes.All;
        WatchNodes(WatchWriterOf(RequestedFormat()), some ? &ChosenNodes : nullptr);
    };
    RunOwnSequence = RunOwnSequences;
    RunPanelset();
}

}  // namespace panelset
