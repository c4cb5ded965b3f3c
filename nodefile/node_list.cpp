#include "nodefile/node_list.h"

#include "dos/handle_service.h"
#include "nodefile/name_tables.h"
#include "nodefile/node_layout.h"
#include "nodefile/node_list_json.h"
#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr uint16_t LineWidth = 79;
constexpr uint8_t HighestStatusName = 6;

constexpr std::string_view ColumnHeader = "Node Baud  User                      From                   Activity"sv;
constexpr std::string_view ColumnRule = "---- ----- ------------------------- ---------------------- -------------------"sv;
constexpr std::string_view Legend = "* = on the host's node display"sv;

NodeFileWork& Work() { return State.NodeWork; }

void WriteLine(Text& line) {
    while (line.Length > 0 && line.Bytes[line.Length - 1] == ' ') --line.Length;
    WriteListLine(line.Bytes, line.Length);
}

// The backend may still hold the last lines: the list is written only once
// they have gone out, and a failure then is as fatal as one of a line's.
void DeliverLines() {
    InstallDeviceErrorTrap();
    State.ECode = DosCallOutcome(Platform->FlushStandardOutput());
    RemoveDeviceErrorTrap();
    if (State.ECode != 0) HandleFatalError();
}

void WriteText(std::string_view text) {
    Text line;
    line.Assign(text);
    WriteLine(line);
}

// A control byte would break the fixed columns, or act on the terminal.
void AppendShown(Text& line, std::string_view text) {
    for (char c : text) {
        uint8_t byte = static_cast<uint8_t>(c);
        line.AppendByte(byte < 32 || byte == 127 ? '?' : byte);
    }
}

void AppendPadded(Text& line, std::string_view text, uint16_t width) {
    text = Head(text, width);
    AppendShown(line, text);
    for (size_t i = text.size(); i < width; ++i) line.AppendByte(' ');
}

void AppendRightAligned(Text& line, uint32_t value, uint16_t width) {
    char digits[10];
    uint16_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < sizeof digits);
    for (uint16_t i = count; i < width; ++i) line.AppendByte(' ');
    while (count > 0) line.AppendByte(static_cast<uint8_t>(digits[--count]));
}

std::string_view ActivityName(const NodeFields& node) {
    if (node.Operation == OnlineOperation && node.Status >= 1 && node.Status <= HighestStatusName)
        return StatusName(node.Status);
    return OperationName(node.Operation);
}

bool OnDisplay(int16_t node) {
    return (Work().Header[ActiveNodeMapOffset + MapByteIndex(node)] & MapMask(node)) != 0;
}

void WriteNodeLine(int16_t node, const NodeFields& fields) {
    Text line;
    line.Clear();
    line.AppendByte(OnDisplay(node) ? '*' : ' ');
    AppendRightAligned(line, static_cast<uint32_t>(node), 3);
    line.AppendByte(' ');
    if (fields.Baud == 0) line.Append("LOCAL"sv);
    else AppendRightAligned(line, fields.Baud, 5);
    line.AppendByte(' ');
    AppendPadded(line, fields.User.View(), UserTextWidth);
    line.AppendByte(' ');
    AppendPadded(line, fields.From.View(), FromTextWidth);
    line.AppendByte(' ');
    line.Append(ActivityName(fields));
    WriteLine(line);
}

void WriteNodeEntry(int16_t node) {
    NodeFields fields;
    DecodeNodeRecord(Work().Node, fields);
    if (State.Request.ListAsJson == True) AddJsonNode(node, fields, OnDisplay(node));
    else WriteNodeLine(node, fields);
}

void WriteHeading() {
    Text line;
    line.Clear();
    AppendShown(line, Head(State.Config.HeadingText.View(), LineWidth));
    WriteLine(line);
    WriteText({});
    WriteText(ColumnHeader);
    WriteText(ColumnRule);
}

void WriteLegend() {
    WriteText({});
    WriteText(Legend);
}

// One record under its own brief lock, so that it is never half old and
// half new.  The records are read in file order, so each read starts where
// the last one ended and needs no seek.
bool ReadListedRecord(uint32_t offset, uint8_t* image) {
    LockRecord(offset);
    uint16_t count = TransferRecord(FileOpRead, offset, image, true);
    ReleaseHeldLocks();
    return count >= RecordSize;
}

}  // namespace

void ListNodes() {
    StartRecordAccess();
    OpenNodeInfo(FileOpOpenRead);
    // A file without a whole record 0 has no node records either: the list
    // is its frame alone.
    bool json = State.Request.ListAsJson == True;
    bool more = ReadListedRecord(0, Work().Header);
    if (json) BeginJsonList();
    else WriteHeading();
    for (int16_t node = 0; more && node <= HighestNode; ++node) {
        more = ReadListedRecord(RecordOffset(node), Work().Node);
        if (more) WriteNodeEntry(node);
    }
    if (json) EndJsonList();
    else WriteLegend();
    DeliverLines();
}

// A failed write to standard output (a full disk, a reader that went away)
// means the list was not delivered: that is a failure, not a success.
void WriteListLine(const uint8_t* bytes, uint16_t length) {
    InstallDeviceErrorTrap();
    State.FileCall = FileCallStandardOutput;
    State.ECode = DosCallOutcome(Platform->WriteStandardOutput(bytes, length));
    RemoveDeviceErrorTrap();
    if (State.ECode != 0) HandleFatalError();
}
}  // namespace panelset
