#include "nodefile/node_update.h"

#include "dos/handle_service.h"
#include "driver/name_tables.h"
#include "errors/fatal_error.h"
#include "nodefile/node_layout.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "state/program_state.h"
#include "state/time_of_day.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr int16_t OnlineOperation = 3;
constexpr int16_t ExistingColumn = 10;
constexpr int16_t RevisedColumn = 45;
constexpr int16_t ECodeNoLocking = 256 + DosInvalidFunction;

NodeFileWork& Work() { return State.NodeWork; }

bool IsContention(int16_t eCode) {
    return eCode == 256 + DosSharingViolation || eCode == 256 + DosLockViolation;
}

// Another node holding the file usually lets go within milliseconds: wait
// a little longer after each refusal, with jitter so that nodes that
// collided do not collide again, about two seconds over all the retries.
void WaitBeforeRetry(uint16_t attempt) {
    // The clock is read for the seed at the first wait only, so that a run
    // without a conflict reads no clock; 0 stands for "not seeded yet".
    if (Work().RetrySeed == 0)
        Work().RetrySeed = HundredthsNow() ^ static_cast<uint32_t>(State.Request.NodeNumber) << 16;
    Work().RetrySeed = Work().RetrySeed * 1103515245u + 12345u;
    uint32_t wait = attempt / 25u + ((Work().RetrySeed >> 16) & 1u);
    uint32_t start = HundredthsNow();
    while ((HundredthsNow() + HundredthsPerDay - start) % HundredthsPerDay < wait) Platform->Idle();
}

// Makes `call` until it succeeds; after the 101st failure in a row the
// fatal path takes over with the last ECode.
template <typename Call>
void WithRetries(Call call) {
    for (;;) {
        call();
        if (State.ECode == 0) {
            Work().RetryCount = 0;
            return;
        }
        if (++Work().RetryCount > RetryLimit) HandleFatalError();
        if (IsContention(State.ECode)) WaitBeforeRetry(Work().RetryCount);
    }
}

void OpenNodeInfo() {
    WithRetries([] {
        Text zname = State.NodeInfoPath;
        zname.AppendByte(0);
        State.FileOp = FileOpOpenReadWrite;
        State.OpenMode = static_cast<uint16_t>(State.ShareMode + FileOpOpenReadWrite);
        State.FileAttributes = 0;
        State.FileHandle = 0;
        State.ECode = 0;
        OpenCloseFile(State.FileOp, zname.View(), State.OpenMode, State.FileAttributes, State.FileHandle, State.ECode);
    });
}

// One whole-record transfer at `offset`.  Returns the count transferred.
// Offset 0 means "where the file stands" to the service, so record 0 is
// reached by a rewind first, in every attempt: an attempt that failed after
// moving the file must not send the retry to the wrong record.
uint16_t TransferRecord(uint16_t fileOp, uint32_t offset, uint8_t* image) {
    WithRetries([&] {
        if (offset == 0) {
            FileSizeAndRewind(State.FileHandle, State.FileSize, State.ECode);
            if (State.ECode != 0) return;
        }
        State.FileOp = fileOp;
        State.TransferOffset = offset;
        State.BufferAddress = image;
        State.TransferCount = RecordSize;
        TransferBlock(State.FileHandle, State.FileOp, State.TransferOffset, State.BufferAddress, State.TransferCount, State.ECode);
    });
    return State.TransferCount;
}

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
    if (request.UserGiven == True) request.UserText.Truncate(UserWriteLimit);
    else request.UserText = existing.User;
    if (request.FromGiven == True) request.FromText.Truncate(FromWriteLimit);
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

// Locks one record.  A file that cannot be locked at all (DOS without
// SHARE, a file system without locks) is updated all the same.
void LockRecord(uint32_t offset) {
    WithRetries([&] {
        LockRange(State.FileHandle, offset, RecordSize, true, State.ECode);
        if (State.ECode == ECodeNoLocking) {
            State.ECode = 0;
        } else if (State.ECode > 0 && State.ECode < 256) {
            // DOS granted the lock but a device error came with it: let go,
            // or the next attempt would collide with this very lock.
            int16_t ignored = 0;
            LockRange(State.FileHandle, offset, RecordSize, false, ignored);
        }
    });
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
    Work().LocksTaken = true;
    LockRecord(0);
    LockRecord(nodeOffset);
    if (ReadBothRecords()) ApplyAndWrite(nodeOffset);
    else State.NodeNotInitialised = True;  // the host shortened the file meanwhile
    ReleaseNodeLocks();
}

}  // namespace

void ReadNodeRecord() {
    Work().Existing.User.Clear();
    Work().Existing.From.Clear();
    Work().HeaderChanged = false;
    Work().RetryCount = 0;
    Work().RetrySeed = 0;
    OpenNodeInfo();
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

void ReleaseNodeLocks() {
    // Unlock calls are made for both records whatever the locks' fate, so a
    // platform can tell exactly when the critical section ends.
    if (!Work().LocksTaken) return;
    Work().LocksTaken = false;
    int16_t ignored = 0;
    LockRange(State.FileHandle, RecordOffset(State.Request.NodeNumber), RecordSize, false, ignored);
    LockRange(State.FileHandle, 0, RecordSize, false, ignored);
}

}  // namespace panelset
