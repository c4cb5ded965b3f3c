#include "nodefile/node_update.h"

#include "dos/handle_service.h"
#include "nodefile/name_tables.h"
#include "nodefile/node_layout.h"
#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr int16_t ExistingColumn = 10;
constexpr int16_t RevisedColumn = 45;
constexpr std::string_view ReplacedText = "NODEINFO.DAT was replaced or removed during the update"sv;

NodeFileWork& Work() { return State.NodeWork; }

// Record 0 and the node's record, fresh from the file; false when either is
// not wholly there.
// `justOpened`: the file stands at its start, so record 0 needs no rewind.
bool ReadBothRecords(int16_t nodeNumber, bool justOpened = false) {
    if (TransferRecord(FileOpRead, 0, Work().Header, justOpened) < RecordSize) return false;
    return TransferRecord(FileOpRead, RecordOffset(nodeNumber), Work().Node) >= RecordSize;
}

// The blanks up to the banner's right side, when a column is drawn again
// over longer texts of its own.
constexpr int16_t RightOfColumn = 79;

void ShowField(int16_t row, int16_t column, std::string_view label, std::string_view value, bool clearTail = false) {
    MoveTo(row, column);
    Print(label);
    Print(value);
    if (clearTail) AdvanceToColumn(RightOfColumn);
}

void ShowNumberField(int16_t row, int16_t column, std::string_view label, int32_t value, bool clearTail) {
    MoveTo(row, column);
    Print(label);
    PrintNumber(value);
    if (clearTail) AdvanceToColumn(RightOfColumn);
}

void ShowColumn(int16_t column, int16_t nodeNumber, int32_t baud, std::string_view user, std::string_view from,
                int16_t operation, int16_t status, bool clearTails = false) {
    ShowNumberField(11, column, "Node:"sv, nodeNumber, clearTails);
    ShowNumberField(13, column, "Baud:"sv, baud, clearTails);
    ShowField(15, column, "User: "sv, user, clearTails);
    ShowField(17, column, "From: "sv, from, clearTails);
    ShowField(19, column, "NoOp: "sv, OperationName(operation), clearTails);
    ShowField(21, column, "Stat: "sv, StatusName(status), clearTails);
}

void ShowExisting(int16_t nodeNumber) {
    const NodeFields& existing = Work().Existing;
    ShowField(8, ExistingColumn, ""sv, "  EXISTING RECORD                   REVISED RECORD"sv);
    ShowField(9, ExistingColumn, ""sv, "===================               ==================="sv);
    ShowColumn(ExistingColumn, nodeNumber, existing.Baud, existing.User.View(), existing.From.View(),
               existing.Operation, existing.Status);
}

void ShowRevised(const NodeRequest& request, bool again) {
    ShowColumn(RevisedColumn, request.NodeNumber, request.BaudRate, request.UserText.View(), request.FromText.View(),
               request.OperationCode, request.StatusCode, again);
}

// Completes the request from a reading of the record: what is not given
// keeps its value, a deactivation empties everything, and only an online
// node keeps a user status.
void ResolveRequest(NodeRequest& request, const NodeFields& existing) {
    // A status forced to 0 by one reading of the record must not count as
    // given when the request is resolved again against a later one.
    request.StatusGiven = Work().StatusAsGiven;
    request.StatusCode = Work().StatusCodeAsGiven;
    if (request.Deactivate) {
        request.BaudRate = 0;
        request.BaudWord = 0;
        request.UserText.Clear();
        request.FromText.Clear();
        request.OperationCode = 0;
        request.StatusCode = 0;
        request.BaudGiven = request.UserGiven = request.FromGiven = true;
        request.OperationGiven = request.StatusGiven = true;
    }
    if (!request.BaudGiven) request.BaudRate = existing.Baud;
    if (request.UserGiven) request.UserText.Truncate(UserTextWidth);
    else request.UserText = existing.User;
    if (request.FromGiven) request.FromText.Truncate(FromTextWidth);
    else request.FromText = existing.From;
    if (!request.OperationGiven) request.OperationCode = existing.Operation;
    if (request.OperationCode != OnlineOperation) {
        request.StatusCode = 0;
        request.StatusGiven = true;
    }
    if (!request.StatusGiven) request.StatusCode = existing.Status;
}

// Sets or clears the node's bit in record 0; true when its map byte changed.
bool ApplyToHeader(const NodeRequest& request) {
    uint8_t* map = Work().Header + ActiveNodeMapOffset;
    uint16_t index = MapByteIndex(request.NodeNumber);
    uint8_t mask = MapMask(request.NodeNumber);
    uint8_t was = map[index];
    if (request.Deactivate) map[index] = static_cast<uint8_t>(was & ~mask);
    else map[index] = static_cast<uint8_t>(was | mask);
    return map[index] != was;
}

// Writes into the node image only the fields the request gives or forces,
// so that whatever else the host changed meanwhile stays.
void ApplyToNode(const NodeRequest& request) {
    RecordImage& node = Work().Node;
    if (request.BaudGiven) EncodeBaud(node, request.BaudWord);
    if (request.UserGiven) EncodeUser(node, request.UserText.View());
    if (request.FromGiven) EncodeFrom(node, request.FromText.View());
    if (request.OperationGiven) EncodeOperation(node, static_cast<uint8_t>(request.OperationCode));
    if (request.StatusGiven) EncodeStatus(node, static_cast<uint8_t>(request.StatusCode));
}

// The stretches of a node record that hold PANELSET's fields; the bytes
// between them are the host's.  A host node without locks (a DOS node
// under DOSBox, say) may write its bytes at any moment, so a run writes
// no byte but those it changes: per stretch, from the first changed byte
// to the last.  They are written in this order, the texts and the baud
// before the activity, so that a run cut off between two writes (a full
// disk, SIGKILL) never shows a new activity beside the old user.
struct Stretch {
    uint16_t First, Last;
};
constexpr Stretch NodeStretches[] = {
    {UserLengthOffset, FromTextOffset + TextSlotSize - 1},
    {BaudOffset, BaudOffset + 1},
    {OperationOffset, StatusOffset},
};

void WriteChangedBytes(uint32_t recordOffset, const RecordImage& before, RecordImage& after, Stretch stretch) {
    uint16_t first = stretch.First, last = stretch.Last;
    while (first <= last && before[first] == after[first]) ++first;
    while (last > first && before[last] == after[last]) --last;
    if (first > last) return;
    TransferBytes(FileOpWrite, recordOffset + first, after + first, static_cast<uint16_t>(last - first + 1));
}

void WriteMapByte(int16_t nodeNumber) {
    uint16_t mapByte = static_cast<uint16_t>(ActiveNodeMapOffset + MapByteIndex(nodeNumber));
    TransferBytes(FileOpWrite, mapByte, Work().Header + mapByte, 1);
}

// Applies the request to the images in hand and writes what it changed.
// The display shows a node by its map bit, so a node put on it gets its
// bit only once its fields are written, and a node taken off loses its
// bit before them: a run cut off after any write shows no node with fields
// it was not given.
void ApplyAndWrite(const NodeRequest& request) {
    uint32_t nodeOffset = RecordOffset(request.NodeNumber);
    RecordImage& node = Work().Node;
    RecordImage before;
    for (uint16_t i = 0; i < RecordSize; ++i) before[i] = node[i];
    Work().HeaderChanged = ApplyToHeader(request);
    ApplyToNode(request);
    bool takenOff = Work().HeaderChanged && request.Deactivate;
    bool putOn = Work().HeaderChanged && !request.Deactivate;
    if (takenOff) WriteMapByte(request.NodeNumber);
    for (const Stretch& stretch : NodeStretches) WriteChangedBytes(nodeOffset, before, node, stretch);
    if (putOn) WriteMapByte(request.NodeNumber);
}

// Whether the REVISED column on the screen still says what the record
// now gets.
struct ShownRevision {
    int32_t Baud;
    Text User, From;
    int16_t Operation, Status;
};

ShownRevision Shown(const NodeRequest& request) {
    return {request.BaudRate, request.UserText, request.FromText, request.OperationCode, request.StatusCode};
}

bool SameAsShown(const ShownRevision& shown, const NodeRequest& request) {
    return shown.Baud == request.BaudRate && shown.User.View() == request.UserText.View() &&
           shown.From.View() == request.FromText.View() && shown.Operation == request.OperationCode &&
           shown.Status == request.StatusCode;
}

// Whether NODEINFO.DAT's name still names the file just written.
bool StillTheNamedFile() {
    ZName zname;
    MakeZName(State.NodeInfoPath.View(), zname);
    return Platform->NamesOpenFile(Work().Handle, zname.Bytes);
}

// The short critical section: record 0 and the node's record are locked,
// read again, and the request is decided against what was read there (the
// first reading may be stale by now), applied and written back.  Where the
// file cannot be locked it is the same without the locks.  False when the
// file written is no longer the one NODEINFO.DAT names.
bool WriteBack(NodeRequest& request) {
    uint32_t nodeOffset = RecordOffset(request.NodeNumber);
    LockRecord(0);
    LockRecord(nodeOffset);
    bool named = true;
    if (ReadBothRecords(request.NodeNumber)) {
        DecodeNodeRecord(Work().Node, Work().Current);
        ResolveRequest(request, Work().Current);
        ApplyAndWrite(request);
        named = StillTheNamedFile();
    } else {
        State.NodeNotInitialised = true;  // the host shortened the file meanwhile
    }
    ReleaseHeldLocks();
    return named;
}

// A host tool put another NODEINFO.DAT in place of the one this run opened
// (or removed it) while the run waited or wrote, so the update landed in a
// file nobody reads.  The request goes to the file that is there now, as
// often as the retry rule allows; a file that cannot be opened then ends
// the run with the reason why, saying that the file was replaced.
bool OpenReplacement(int16_t nodeNumber) {
    if (++Work().Replacements > RetryLimit) {
        State.CallFailure = NoFailure;
        State.ErrorText.Assign(ReplacedText);
        HandleFatalError();
    }
    State.ErrorText.Assign(ReplacedText);  // in case the open below gives up
    CloseQuietly(Work().Handle);
    Work().Handle = 0;
    OpenNodeInfo(FileOpOpenReadWrite);
    State.ErrorText.Clear();
    if (ReadBothRecords(nodeNumber, true)) return true;
    Work().FileSize = MeasureNodeInfo();
    State.NodeNotInitialised = true;
    return false;
}

}  // namespace

void ReadNodeRecord(const NodeRequest& request) {
    Work().Existing.User.Clear();
    Work().Existing.From.Clear();
    Work().HeaderChanged = false;
    StartRecordAccess(request.NodeNumber);
    OpenNodeInfo(FileOpOpenReadWrite);
    if (!ReadBothRecords(request.NodeNumber, true)) {
        Work().FileSize = MeasureNodeInfo();  // how many records it holds, for the host's words
        State.NodeNotInitialised = true;
        return;
    }
    DecodeNodeRecord(Work().Node, Work().Existing);
    if (!request.Quiet) ShowExisting(request.NodeNumber);
}

void UpdateNodeRecord(NodeRequest& request) {
    Work().StatusAsGiven = request.StatusGiven;
    Work().StatusCodeAsGiven = request.StatusCode;
    ResolveRequest(request, Work().Existing);
    bool showing = !request.Quiet;
    if (showing) ShowRevised(request, false);
    ShownRevision shown = Shown(request);
    Work().Replacements = 0;
    while (!WriteBack(request) && OpenReplacement(request.NodeNumber)) {
    }
    // Another program changed the record between the two readings: the
    // column is shown again as the record was decided, once the locks are
    // let go.
    if (showing && !State.NodeNotInitialised && !SameAsShown(shown, request)) ShowRevised(request, true);
}

}  // namespace panelset
