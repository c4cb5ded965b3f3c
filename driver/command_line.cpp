#include "driver/command_line.h"

#include "dos/location_service.h"
#include "dos/text_file.h"
#include "driver/number_text.h"
#include "driver/usage_screen.h"
#include "errors/failure_report.h"
#include "nodefile/node_layout.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

enum SwitchIndex { NodeSwitch, BaudSwitch, UserSwitch, FromSwitch, OperationSwitch, StatusSwitch, QuietSwitch, DeactivateSwitch, SwitchCount };

constexpr std::string_view Switches[SwitchCount] = {"/N="sv, "/B="sv, "/U="sv, "/F="sv, "/O="sv, "/S="sv, "/Q"sv, "/D"sv};

constexpr int16_t HighestCode = 6;
constexpr int32_t HighestBaud = 65535;
constexpr int32_t FastestListedBaud = 57600;

[[noreturn]] void Unusable(uint8_t problem, int32_t number = 0, char switchLetter = 0) {
    State.ExitCode = ExitUnusableRequest;
    ExplainUnusableRequest(problem, number, switchLetter);
    ShowUsage();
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
    for (uint16_t i = start; i < length; ++i) State.CommandText.AppendByte(static_cast<uint8_t>(UpperAscii(static_cast<char>(bytes[i]))));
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
    ProbeFile(probeName.View(), State.MatchCount);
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
// switches, "/L" (and "/J", which asks for the list as JSON) counts wherever
// its two characters stand.
bool SelectsNodeList() {
    std::string_view tail = State.CommandText.View();
    return tail[0] != '@' && FindPosition(tail, "/L"sv) != 0 && FindPosition(tail, "/N="sv) == 0;
}

int16_t ToInt16(std::string_view text) {
    ParsedNumber number;
    TextToNumber(text, number);
    int16_t value = 0;
    if (!FloorToInt16(number, value)) RaiseFailure(FailureOverflow);
    return value;
}

int16_t CodeValue(uint16_t position, char switchLetter) {
    std::string_view value;
    OptionValue(position, value);
    int16_t code = ToInt16(value);
    if (code < 0 || code > HighestCode) Unusable(UsageCodeOutOfRange, code, switchLetter);
    return code;
}

void ReadBaud(uint16_t position) {
    std::string_view value;
    OptionValue(position, value);
    ParsedNumber number;
    TextToNumber(value, number);
    int32_t baud = 0;
    if (!RoundToInt32(number, baud)) RaiseFailure(FailureOverflow);
    if (baud > HighestBaud) baud = FastestListedBaud;
    State.Request.BaudRate = baud;
    State.Request.BaudWord = static_cast<uint16_t>(baud & 0xFFFF);
    State.Request.BaudGiven = True;
}

}  // namespace

void OptionValue(uint16_t position, std::string_view& value) {
    value = TrimBlanks(CommandFrom(static_cast<uint16_t>(position + 3)));
    uint16_t slash = FindPosition(value, "/"sv);
    if (slash > 1) value = TrimBlanks(Head(value, slash - 1u));
}

void ParseCommandLine() {
    ReadCommandTail();
    if (State.CommandText.Empty()) {
        State.ExitCode = ExitUpdated;  // an empty command line is a request for help
        ShowUsage();
    }
    if (SelectsNodeList()) {
        State.Request.ListNodes = True;
        if (FindPosition(State.CommandText.View(), "/J"sv) != 0) State.Request.ListAsJson = True;
        return;
    }
    bool responseNamed = State.CommandText.Bytes[0] == '@';
    if (responseNamed) ReadResponseFile();

    Text searchText;
    searchText.Clear();
    for (char c : State.CommandText.View()) searchText.AppendByte(static_cast<uint8_t>(UpperAscii(c)));
    uint16_t at[SwitchCount];
    for (int i = 0; i < SwitchCount; ++i) at[i] = FindPosition(searchText.View(), Switches[i]);

    NodeRequest& request = State.Request;
    if (at[NodeSwitch] == 0) {
        if (!responseNamed) Unusable(UsageNoNodeSwitch);
        Unusable(State.MatchCount == 1 ? UsageNoNodeLine : UsageNoResponseFile);
    }
    request.NodeNumber = ToInt16(CommandFrom(static_cast<uint16_t>(at[NodeSwitch] + 3)));
    if (request.NodeNumber < 0 || request.NodeNumber > HighestNode) Unusable(UsageNodeOutOfRange, request.NodeNumber);
    if (at[BaudSwitch] != 0) ReadBaud(at[BaudSwitch]);
    std::string_view value;
    if (at[UserSwitch] != 0) {
        OptionValue(at[UserSwitch], value);
        request.UserText.Assign(value);
        request.UserGiven = True;
    }
    if (at[FromSwitch] != 0) {
        OptionValue(at[FromSwitch], value);
        request.FromText.Assign(value);
        request.FromGiven = True;
    }
    if (at[OperationSwitch] != 0) {
        request.OperationCode = CodeValue(at[OperationSwitch], 'O');
        request.OperationGiven = True;
    }
    if (at[StatusSwitch] != 0) {
        request.StatusCode = CodeValue(at[StatusSwitch], 'S');
        request.StatusGiven = True;
    }
    if (at[DeactivateSwitch] != 0) request.Deactivate = True;
    if (at[QuietSwitch] != 0) request.Quiet = True;
}

}  // namespace panelset
