#include "driver/command_line.h"

#include "dos/location_service.h"
#include "dos/text_file.h"
#include "driver/number_text.h"
#include "driver/option_table.h"
#include "driver/request_fields.h"
#include "driver/usage_screen.h"
#include "errors/failure_report.h"
#include "nodefile/node_layout.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr int32_t FastestListedBaud = 57600;

[[noreturn]] void Unusable(uint8_t problem, int32_t number = 0, char switchLetter = 0, std::string_view value = {}) {
    State.ExitCode = ExitUnusableRequest;
    ExplainUnusableRequest(problem, number, switchLetter, value);
    ShowUsage();
}

// An empty or blank value means 0 (a batch file's empty %BAUD% gives
// "/B= /U=..." for a local logon); anything else must hold a digit, or
// "/O=abc" would take the node down.
void RequireDigit(const OptionRow& row, std::string_view value, const ParsedNumber& number) {
    if (!value.empty() && !number.AnyDigit) Unusable(UsageNoDigit, 0, row.DosSwitch[1], value);
}

// Text from 1-based `position` to the end, empty when past it.
std::string_view CommandFrom(uint16_t position) {
    std::string_view command = State.CommandText.View();
    return position - 1u < command.size() ? Tail(command, position - 1u) : std::string_view{};
}

void ReadCommandTail() {
    uint8_t* bytes = State.CommandText.Bytes;
    uint16_t length = Platform->GetCommandTail(bytes, TextCapacity);
    if (length > TextCapacity) {
        RaiseFailure(FailureOutOfTextSpace);
        length = TextCapacity;
    }
    uint16_t start = 0;
    while (start < length && bytes[start] == ' ') ++start;
    State.CommandText.Length = 0;
    for (uint16_t i = start; i < length; ++i)
        State.CommandText.AppendByte(static_cast<uint8_t>(UpperAscii(static_cast<char>(bytes[i]))));
}

bool CarriesNodeSwitch(std::string_view line) {
    for (size_t i = 0; i + 2 < line.size(); ++i)
        if (line[i] == '/' && UpperAscii(line[i + 1]) == 'N' && line[i + 2] == '=') return true;
    return false;
}

// Where one piece of a long line meets the next: the last two bytes of the
// one before and the first two of the next, so that a "/N=" split between
// them is seen.
struct Seam {
    char Bytes[4];
    uint8_t Kept;

    void Keep(std::string_view piece) {
        Kept = 0;
        for (size_t i = piece.size() > 2 ? piece.size() - 2 : 0; i < piece.size(); ++i) Bytes[Kept++] = piece[i];
    }
    bool CarriesNodeSwitchBefore(std::string_view next) {
        uint8_t length = Kept;
        for (size_t i = 0; i < next.size() && i < 2; ++i) Bytes[length++] = next[i];
        return CarriesNodeSwitch(std::string_view(Bytes, length));
    }
};

// One line of the response file.  Only its first text's worth is kept; the
// rest is read through, so a long line without "/N=" is skipped like any
// other, and only one that carries it can run out of text space.
void ReadResponseLine(Text& line, bool& carriesNode, bool& tooLong) {
    bool ended = ReadLinePiece(ResponseFileSlot, line);
    carriesNode = CarriesNodeSwitch(line.View());
    tooLong = false;
    Seam seam;
    seam.Keep(line.View());
    Text piece;
    while (!ended) {
        ended = ReadLinePiece(ResponseFileSlot, piece);
        if (piece.Empty()) break;
        tooLong = true;
        if (seam.CarriesNodeSwitchBefore(piece.View()) || CarriesNodeSwitch(piece.View())) carriesNode = true;
        seam.Keep(piece.View());
    }
}

// The last line that carries the node switch becomes the command text.
void ReadResponseFile() {
    std::string_view name = Tail(State.CommandText.View(), 1);
    ZName probeName;
    MakeZName(name, probeName);
    State.MatchCount = ProbeFile(probeName.View());
    if (State.MatchCount != 1) return;
    OpenTextForReading(ResponseFileSlot, name);
    State.CommandText.Clear();
    Text line;
    while (!TextAtEnd(ResponseFileSlot)) {
        bool carriesNode = false;
        bool tooLong = false;
        ReadResponseLine(line, carriesNode, tooLong);
        if (!carriesNode) continue;
        if (tooLong) RaiseFailure(FailureOutOfTextSpace);
        State.CommandText = line;
    }
    CloseTextFile(ResponseFileSlot);
}

// The list is asked for on the command line itself, never by a response
// file, and a node number always means an update.  Like the other short
// switches, "/L" counts wherever its two characters stand.
bool SelectsNodeList() {
    std::string_view tail = State.CommandText.View();
    return tail[0] != '@' && FindPosition(tail, RowOf(ListField).DosSwitch) != 0 &&
           FindPosition(tail, RowOf(NodeField).DosSwitch) == 0;
}

// A format's switch ("/J": the list as JSON) counts wherever it stands, as "/L" does.
void StoreFormatSwitches() {
    for (const OptionRow& row : OptionTable())
        if (row.Kind == OptionKind::Format && !row.DosSwitch.empty() &&
            FindPosition(State.CommandText.View(), row.DosSwitch) != 0)
            StoreFormat(*row.Format);
}

int16_t ToInt16(const ParsedNumber& number) {
    int16_t value = 0;
    if (!FloorToInt16(number, value)) RaiseFailure(FailureOverflow);
    return value;
}

// The node number is read to the end of the text, not cut at the next "/".
// No digit at all is no node number: it would otherwise mean node 0, the
// sysop's console, for an empty variable in a batch file.
void ReadNode(uint16_t position) {
    ParsedNumber number;
    TextToNumber(CommandFrom(static_cast<uint16_t>(position + 3)), number);
    if (!number.AnyDigit) Unusable(UsageNoNodeNumber);
    int16_t node = ToInt16(number);
    if (!InRange(NodeField, node)) Unusable(UsageNodeOutOfRange, node);
    StoreNumber(NodeField, node);
}

void ReadCode(const OptionRow& row, uint16_t position) {
    std::string_view value;
    OptionValue(position, value);
    ParsedNumber number;
    TextToNumber(value, number);
    RequireDigit(row, value, number);
    int16_t code = ToInt16(number);
    if (!InRange(row.Field, code)) Unusable(UsageCodeOutOfRange, code, row.DosSwitch[1]);
    StoreNumber(row.Field, code);
}

void ReadBaud(uint16_t position) {
    std::string_view value;
    OptionValue(position, value);
    ParsedNumber number;
    TextToNumber(value, number);
    RequireDigit(RowOf(BaudField), value, number);
    int32_t baud = 0;
    if (!RoundToInt32(number, baud)) RaiseFailure(FailureOverflow);
    if (baud > HighestValue(BaudField)) baud = FastestListedBaud;
    StoreNumber(BaudField, baud);
}

void ReadText(RequestField field, uint16_t position) {
    std::string_view value;
    OptionValue(position, value);
    StoreText(field, value);
}

// The node number and the baud rate keep rules of their own; every other
// number is a code within its range.
void ReadSwitch(const OptionRow& row, uint16_t position) {
    if (row.Field == NodeField) return ReadNode(position);
    if (row.Field == BaudField) return ReadBaud(position);
    switch (row.Kind) {
    case OptionKind::Number: return ReadCode(row, position);
    case OptionKind::Text: return ReadText(row.Field, position);
    default: return StoreFlag(row.Field);
    }
}

bool IsUpdateSwitch(const OptionRow& row) { return !row.DosSwitch.empty() && (row.Use & UsedInUpdate) != 0; }

// "/?" first on the command line asks for the usage screen: not an error.
bool AsksForUsage() {
    std::string_view command = State.CommandText.View();
    return command.size() >= 2 && command[0] == '/' && command[1] == '?';
}

}  // namespace

void OptionValue(uint16_t position, std::string_view& value) {
    value = TrimBlanks(CommandFrom(static_cast<uint16_t>(position + 3)));
    // A value ends at the next "/"; one that starts with it is empty, so
    // that "/U= /F=" blanks the user text instead of taking the rest.
    uint16_t slash = FindPosition(value, "/"sv);
    if (slash > 0) value = TrimBlanks(Head(value, slash - 1u));
}

bool (*ReadHostCommandLine)() = nullptr;

void ParseCommandLine() {
    if (ReadHostCommandLine != nullptr && ReadHostCommandLine()) return;
    ReadCommandTail();
    if (State.CommandText.Empty() || AsksForUsage()) {
        State.ExitCode = ExitHelpGiven;
        ShowUsage();
    }
    if (SelectsNodeList()) {
        StoreFlag(ListField);
        StoreFormatSwitches();
        return;
    }
    bool responseNamed = State.CommandText.Bytes[0] == '@';
    if (responseNamed) ReadResponseFile();

    Text searchText;
    searchText.Clear();
    for (char c : State.CommandText.View()) searchText.AppendByte(static_cast<uint8_t>(UpperAscii(c)));
    uint16_t at[RequestFieldCount] = {};
    for (const OptionRow& row : OptionTable())
        if (IsUpdateSwitch(row)) at[row.Field] = FindPosition(searchText.View(), row.DosSwitch);

    if (at[NodeField] == 0) {
        if (!responseNamed) Unusable(UsageNoNodeSwitch);
        Unusable(State.MatchCount == 1 ? UsageNoNodeLine : UsageNoResponseFile);
    }
    for (const OptionRow& row : OptionTable())
        if (IsUpdateSwitch(row) && at[row.Field] != 0) ReadSwitch(row, at[row.Field]);
}

}  // namespace panelset
