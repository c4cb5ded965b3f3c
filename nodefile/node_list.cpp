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

constexpr std::string_view ColumnHeader = "Node Baud  User                      From                   Activity"sv;
constexpr std::string_view ColumnRule =
    "---- ----- ------------------------- ---------------------- -------------------"sv;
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
    if (node.Operation == OnlineOperation && node.Status >= 1 && node.Status < NameCount)
        return StatusName(node.Status);
    return OperationName(node.Operation);
}

// Record 0 and the last node's record: all the list can show.
constexpr uint32_t ListedFileSize = uint32_t{RecordSize} * (HighestNode + 2);

bool OnDisplay(const uint8_t* header, int16_t node) {
    return (header[ActiveNodeMapOffset + MapByteIndex(node)] & MapMask(node)) != 0;
}

void WriteNodeLine(int16_t node, const NodeFields& fields, bool onDisplay) {
    Text line;
    line.Clear();
    line.AppendByte(onDisplay ? '*' : ' ');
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

// One node from its display bit and its record, as the file held them
// together.
void WriteNodeEntry(int16_t node, const uint8_t* header, const uint8_t* record) {
    NodeFields fields;
    DecodeNodeRecord(*reinterpret_cast<const RecordImage*>(record), fields);
    if (State.Request.ListAsJson) AddJsonNode(node, fields, OnDisplay(header, node));
    else WriteNodeLine(node, fields, OnDisplay(header, node));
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

void BeginList() {
    if (State.Request.ListAsJson) BeginJsonList();
    else WriteHeading();
}

void EndList() {
    if (State.Request.ListAsJson) EndJsonList();
    else WriteLegend();
    DeliverLines();
}

// Where the host has the memory: one shared lock over the whole file and
// one read, so that the list is a snapshot, each line a display bit and a
// record that the file held together, as an update writes them under its
// locks.  A file without a whole record 0 has no node records either: the
// list is its frame alone.
void ListFromSnapshot(uint8_t* file) {
    LockBytes(0, ListedFileSize);
    uint16_t count = TransferBytes(FileOpRead, 0, file, static_cast<uint16_t>(ListedFileSize), true);
    ReleaseHeldLocks();
    BeginList();
    for (int16_t node = 0; count >= RecordSize && node <= HighestNode; ++node) {
        if (RecordOffset(node) + RecordSize > count) break;
        WriteNodeEntry(node, file, file + RecordOffset(node));
    }
    EndList();
}

// Record 0 and the node's record read together under both their locks,
// taken in the order an update takes them; false when either is not whole.
bool ReadNodeUnderLocks(int16_t node) {
    uint32_t offset = RecordOffset(node);
    LockRecord(0);
    LockRecord(offset);
    bool whole = TransferRecord(FileOpRead, 0, Work().Header) >= RecordSize &&
                 TransferRecord(FileOpRead, offset, Work().Node) >= RecordSize;
    ReleaseHeldLocks();
    return whole;
}

// Where memory is short (DOS, whose locks are exclusive as well): a node
// at a time, each line from its two records read together.
void ListNodeByNode() {
    LockRecord(0);
    bool more = TransferRecord(FileOpRead, 0, Work().Header, true) >= RecordSize;
    ReleaseHeldLocks();
    BeginList();
    for (int16_t node = 0; more && node <= HighestNode; ++node) {
        more = ReadNodeUnderLocks(node);
        if (more) WriteNodeEntry(node, Work().Header, Work().Node);
    }
    EndList();
}

}  // namespace

void ListNodes() {
    StartRecordAccess();
    OpenNodeInfo(FileOpOpenRead);
    uint8_t* file = Platform->NodeFileArea ? Platform->NodeFileArea(ListedFileSize) : nullptr;
    if (file) ListFromSnapshot(file);
    else ListNodeByNode();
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
