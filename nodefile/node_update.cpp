#include "nodefile/node_update.h"

#include "dos/handle_service.h"
#include "nodefile/name_tables.h"
#include "nodefile/node_layout.h"
#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr int16_t ExistingColumn = 10;
constexpr int16_t RevisedColumn = 45;

NodeFileWork& Work() { return State.NodeWork; }

// Record 0 and the node's record, fresh from the file; false when either is
// not wholly there.
bool ReadBothRecords() {
    if (TransferRecord(FileOpRead, 0, Work().Header) < RecordSize) return false;
    return TransferRecord(FileOpRead, RecordOffset(State.Request.NodeNumber), Work().Node) >= RecordSize;
}

void ShowField(int16_t row, int16_t column, std::string_view label, std::string_view value) {
    MoveTo(row, column);
    Print(label);
    Print(value);
}

void ShowNumberField(int16_t row, int16_t column, std::string_view label, int32_t value) {
    MoveTo(row, column);
    Print(label);
    PrintNumber(value);
}

void ShowColumn(int16_t column, int32_t baud, std::string_view user, std::string_view from, int16_t operation, int16_t status) {
    ShowNumberField(11, column, "Node:"sv, State.Request.NodeNumber);
    ShowNumberField(13, column, "Baud:"sv, baud);
    ShowField(15, column, "User: "sv, user);
    ShowField(17, column, "From: "sv, from);
    ShowField(19, column, "NoOp: "sv, OperationName(operation));
    ShowField(21, column, "Stat: "sv, StatusName(status));
}

void ShowExisting() {
    const NodeFields& existing = Work().Existing;
    ShowField(8, ExistingColumn, ""sv, "  EXISTING RECORD                   REVISED RECORD"sv);
    ShowField(9, ExistingColumn, ""sv, "===================               ==================="sv);
    ShowColumn(ExistingColumn, existing.Baud, existing.User.View(), existing.From.View(), existing.Operation, existing.Status);
}

void ShowRevised() {
    const NodeRequest& request = State.Request;
    ShowColumn(RevisedColumn, request.BaudRate, request.UserText.View(), request.FromText.View(), request.OperationCode, request.StatusCode);
}

// Completes the request from the existing record: what is not given keeps
// its value, a deactivation empties everything, and only an online node
// keeps a user status.
void ResolveRequest() {
    NodeRequest& request = State.Request;
    const NodeFields& existing = Work().Existing;
    if (request.Deactivate == True) {
        request.BaudRate = 0;
        request.BaudWord = 0;
        request.UserText.Clear();
        request.FromText.Clear();
        request.OperationCode = 0;
        request.StatusCode = 0;
        request.BaudGiven = request.UserGiven = request.FromGiven = True;
        request.OperationGiven = request.StatusGiven = True;
    }
    if (request.BaudGiven != True) request.BaudRate = existing.Baud;
    if (request.UserGiven == True) request.UserText.Truncate(UserTextWidth);
    else request.UserText = existing.User;
    if (request.FromGiven == True) request.FromText.Truncate(FromTextWidth);
    else request.FromText = existing.From;
    if (request.OperationGiven != True) request.OperationCode = existing.Operation;
    if (request.OperationCode != OnlineOperation) {
        request.StatusCode = 0;
        request.StatusGiven = True;
    }
    if (request.StatusGiven != True) request.StatusCode = existing.Status;
}

// Sets or clears the node's bit in record 0; true when record 0 must be written.
bool ApplyToHeader() {
    uint8_t* map = Work().Header + ActiveNodeMapOffset;
    uint16_t index = MapByteIndex(State.Request.NodeNumber);
    uint8_t mask = static_cast<uint8_t>(State.BitMasks[State.Request.NodeNumber % 8]);
    if (State.Request.Deactivate == True) {
        map[index] = static_cast<uint8_t>(map[index] & ~mask);
        return true;  // written even when the bit was already clear
    }
    if (map[index] & mask) return false;
    map[index] = static_cast<uint8_t>(map[index] | mask);
    return true;
}

// Writes into the node image only the fields the request gives or forces,
// so that whatever else the host changed meanwhile stays.
void ApplyToNode() {
    const NodeRequest& request = State.Request;
    RecordImage& node = Work().Node;
    if (request.BaudGiven == True) EncodeBaud(node, request.BaudWord);
    if (request.UserGiven == True) EncodeUser(node, request.UserText.View());
    if (request.FromGiven == True) EncodeFrom(node, request.FromText.View());
    if (request.OperationGiven == True) EncodeOperation(node, static_cast<uint8_t>(request.OperationCode));
    if (request.StatusGiven == True) EncodeStatus(node, static_cast<uint8_t>(request.StatusCode));
}

// Applies the request to the images in hand and writes them, record 0 first.
void ApplyAndWrite(uint32_t nodeOffset) {
    Work().HeaderChanged = ApplyToHeader();
    ApplyToNode();
    if (Work().HeaderChanged) TransferRecord(FileOpWrite, 0, Work().Header);
    TransferRecord(FileOpWrite, nodeOffset, Work().Node);
}

// The short critical section: record 0 and the node's record are locked,
// read again, changed by exactly this request and written back.  Where the
// file cannot be locked it is the same without the locks.
void WriteBack() {
    uint32_t nodeOffset = RecordOffset(State.Request.NodeNumber);
#ifdef PANELSET_UNLOCKED_UPDATE
    // The single-pass update without locks or a second read, kept only so
    // that the stress benchmark can measure what the critical section saves.
    ApplyAndWrite(nodeOffset);
    return;
#endif
    LockRecord(0);
    LockRecord(nodeOffset);
    if (ReadBothRecords()) ApplyAndWrite(nodeOffset);
    else State.NodeNotInitialised = True;  // the host shortened the file meanwhile
    ReleaseHeldLocks();
}

}  // namespace

void ReadNodeRecord() {
    Work().Existing.User.Clear();
    Work().Existing.From.Clear();
    Work().HeaderChanged = false;
    StartRecordAccess();
    OpenNodeInfo(FileOpOpenReadWrite);
    if (!ReadBothRecords()) {
        State.NodeNotInitialised = True;
        return;
    }
    DecodeNodeRecord(Work().Node, Work().Existing);
    if (State.Request.Quiet != True) ShowExisting();
}

void UpdateNodeRecord() {
    ResolveRequest();
    if (State.Request.Quiet != True) ShowRevised();
    WriteBack();
}

}  // namespace panelset
