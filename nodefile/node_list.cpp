#include "nodefile/node_list.h"

#include "dos/handle_service.h"
#include "nodefile/node_layout.h"
#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

namespace {

NodeFileWork& Work() { return State.NodeWork; }

// The backend may still hold the last lines: the list is written only once
// they have gone out, and a failure then is as fatal as one of a line's.
void DeliverLines() {
    InstallDeviceErrorTrap();
    State.ECode = DosCallOutcome(Platform->FlushStandardOutput());
    RemoveDeviceErrorTrap();
    if (State.ECode != 0) HandleFatalError();
}

// Record 0 and the last node's record: all the list can show.
constexpr uint32_t ListedFileSize = uint32_t{RecordSize} * (HighestNode + 2);

bool OnDisplay(const uint8_t* header, int16_t node) {
    return (header[ActiveNodeMapOffset + MapByteIndex(node)] & MapMask(node)) != 0;
}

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
    LockBytes(0, ListedFileSize);
    uint16_t count = TransferBytes(FileOpRead, 0, file, static_cast<uint16_t>(ListedFileSize), true);
    ReleaseHeldLocks();
    writer.Begin(State.Config.HeadingText.View());
    for (int16_t node = 0; count >= RecordSize && node <= HighestNode; ++node) {
        if (RecordOffset(node) + RecordSize > count) break;
        HandOver(writer, node, file, file + RecordOffset(node));
    }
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
    State.ECode = DosCallOutcome(Platform->WriteStandardOutput(bytes, length));
    RemoveDeviceErrorTrap();
    if (State.ECode != 0) HandleFatalError();
}
}  // namespace panelset
