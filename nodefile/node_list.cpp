#include "nodefile/node_list.h"

#include "dos/handle_service.h"
#include "nodefile/name_tables.h"
#include "nodefile/node_layout.h"
#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

const ListFormat& RequestedFormat() { return State.Request.ListAs != nullptr ? *State.Request.ListAs : TableFormat; }

namespace {

NodeFileWork& Work() { return State.NodeWork; }

// The backend may still hold the last lines: the list is written only once
// they have gone out, and a failure then is as fatal as one of a line's.
void DeliverLines() {
    InstallDeviceErrorTrap();
    State.CallFailure = DosCallOutcome(Platform->FlushStandardOutput());
    RemoveDeviceErrorTrap();
    if (Failed(State.CallFailure)) HandleFatalError();
}

static_assert(ListedFileSize == uint32_t{RecordSize} * (HighestNode + 2));

// One node from its display bit and its record, as the file held them
// together.
void HandOver(const ListWriter& writer, int16_t node, const uint8_t* header, const uint8_t* record) {
    NodeFields fields;
    DecodeNodeRecord(*reinterpret_cast<const RecordImage*>(record), fields);
    writer.Node(node, fields, OnDisplay(header, node));
}

void EndList(const ListWriter& writer) {
    writer.End();
    DeliverLines();
}

// Where the host has the memory: one shared lock over the whole file and
// one read, so that the list is a snapshot, each line a display bit and a
// record that the file held together, as an update writes them under its
// locks.  A file without a whole record 0 has no node records either: the
// list is its frame alone.
void ListFromSnapshot(const ListWriter& writer, uint8_t* file) {
    const int16_t nodes = WholeNodeRecords(ReadListedRecords(file, true));
    writer.Begin(State.Config.HeadingText.View());
    for (int16_t node = 0; node < nodes; ++node) HandOver(writer, node, file, file + RecordOffset(node));
    EndList(writer);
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
void ListNodeByNode(const ListWriter& writer) {
    LockRecord(0);
    bool more = TransferRecord(FileOpRead, 0, Work().Header, true) >= RecordSize;
    ReleaseHeldLocks();
    writer.Begin(State.Config.HeadingText.View());
    for (int16_t node = 0; more && node <= HighestNode; ++node) {
        more = ReadNodeUnderLocks(node);
        if (more) HandOver(writer, node, Work().Header, Work().Node);
    }
    EndList(writer);
}

}  // namespace

void AppendShown(Text& line, std::string_view text) {
    for (char c : text) {
        uint8_t byte = static_cast<uint8_t>(c);
        line.AppendByte(byte < 32 || byte == 127 ? '?' : byte);
    }
}

std::string_view ActivityName(const NodeFields& node) {
    if (node.Operation == OnlineOperation && node.Status >= 1 && node.Status < NameCount)
        return StatusName(node.Status);
    return OperationName(node.Operation);
}

bool OnDisplay(const uint8_t* header, int16_t node) {
    return (header[ActiveNodeMapOffset + MapByteIndex(node)] & MapMask(node)) != 0;
}

uint16_t ReadListedRecords(uint8_t* file, bool justOpened) {
    LockBytes(0, ListedFileSize);
    uint16_t count = TransferBytes(FileOpRead, 0, file, static_cast<uint16_t>(ListedFileSize), justOpened);
    ReleaseHeldLocks();
    return count;
}

// A file without a whole record 0 has no node records either.
int16_t WholeNodeRecords(uint16_t count) {
    if (count < RecordSize) return 0;
    int16_t nodes = 0;
    while (nodes <= HighestNode && RecordOffset(nodes) + RecordSize <= count) ++nodes;
    return nodes;
}

void ListNodes(const ListWriter& writer) {
    StartRecordAccess();
    OpenNodeInfo(FileOpOpenRead);
    uint8_t* file = Platform->NodeFileArea ? Platform->NodeFileArea(ListedFileSize) : nullptr;
    if (file) ListFromSnapshot(writer, file);
    else ListNodeByNode(writer);
}

// A failed write to standard output (a full disk, a reader that went away)
// means the list was not delivered: that is a failure, not a success.
void WriteListLine(const uint8_t* bytes, uint16_t length) {
    InstallDeviceErrorTrap();
    State.FileCall = FileCallStandardOutput;
    State.CallFailure = DosCallOutcome(Platform->WriteStandardOutput(bytes, length));
    RemoveDeviceErrorTrap();
    if (Failed(State.CallFailure)) HandleFatalError();
}
}  // namespace panelset
