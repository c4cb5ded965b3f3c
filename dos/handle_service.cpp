/*
 * Runs each handle operation as one sequence: install the device error trap, note the kind of call
 * in State.FileCall, make the platform call, pair its DOS error with the pending device error,
 * remove the trap. The pending error is read before the trap goes, so the two halves of a
 * FileFailure belong to the same call. Failures are returned, not raised, and State keeps the last
 * noted call and the last name opened here for a later message.
 */
#include "dos/handle_service.h"

#include "platform/platform.h"
#include "state/program_state.h"

namespace panelset {

namespace {

// The host's words for a failure name the call and the file it was for.
void NoteCall(uint8_t call) { State.FileCall = call; }

void NoteOpen(std::string_view nameZ) {
    NoteCall(FileCallOpen);
    // The last byte is dropped as the NUL, so the view must hold at least that byte: an empty one
    // would wrap the length.
    State.FileInHand.Assign(Head(nameZ, nameZ.size() - 1));
}

FileFailure Seek(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position) {
    return DosCallOutcome(Platform->SeekFile(handle, method, offset, position));
}

}  // namespace

void InstallDeviceErrorTrap() { Platform->InstallDeviceTrap(); }
void RemoveDeviceErrorTrap() { Platform->RemoveDeviceTrap(); }

// A write-protect error (number 0) after a "yes" cannot be told from none;
// DOS reports it as a refusal as well.
FileFailure DosCallOutcome(uint16_t dosError) { return {dosError, Platform->PendingDeviceError()}; }

FileFailure OpenHandle(std::string_view nameZ, uint8_t openMode, uint16_t& handle) {
    InstallDeviceErrorTrap();
    NoteOpen(nameZ);
    uint16_t opened = 0;
    uint16_t dosError = Platform->OpenFile(nameZ.data(), openMode, &opened);
    FileFailure failure = DosCallOutcome(dosError);
    if (!Failed(failure)) handle = opened;
    else if (dosError == DosSuccess) Platform->CloseFile(opened);  // opened, but under a device error: do not leak it
    RemoveDeviceErrorTrap();
    return failure;
}

FileFailure CloseFileHandle(uint16_t handle) {
    InstallDeviceErrorTrap();
    NoteCall(FileCallClose);
    FileFailure failure = DosCallOutcome(Platform->CloseFile(handle));
    RemoveDeviceErrorTrap();
    return failure;
}

// Runs without the trap and without noting a call, so State.FileCall still names the operation
// that failed before this close.
void CloseQuietly(uint16_t handle) { Platform->CloseFile(handle); }

TransferOutcome TransferBlock(uint16_t handle, TransferDirection direction, uint32_t offset, uint8_t* buffer,
                              uint16_t count) {
    InstallDeviceErrorTrap();
    uint32_t position = 0;
    NoteCall(FileCallSeek);
    TransferOutcome outcome{};
    // A failed seek skips the transfer, leaving Count at 0 and the noted call at seek.
    if (offset != 0) outcome.Failure = Seek(handle, SeekFromStart, static_cast<int32_t>(offset), &position);
    if (!Failed(outcome.Failure)) {
        bool write = direction == FileOpWrite;
        NoteCall(write ? FileCallWrite : FileCallRead);
        uint16_t done = 0;
        uint16_t dosError = write ? Platform->WriteFile(handle, buffer, count, &done)
                                  : Platform->ReadFile(handle, buffer, count, &done);
        outcome.Failure = DosCallOutcome(dosError);
        // With 241 bytes asked and 100 written, DOS reports success, yet the outcome becomes
        // ShortWrite and Count stays 0. A short read is no failure: Count then holds the smaller
        // number.
        if (!Failed(outcome.Failure) && write && done < count) outcome.Failure = ShortWrite;
        if (!Failed(outcome.Failure)) outcome.Count = done;
    }
    RemoveDeviceErrorTrap();
    return outcome;
}

SizeOutcome FileSizeAndRewind(uint16_t handle) {
    InstallDeviceErrorTrap();
    NoteCall(FileCallSeek);
    SizeOutcome outcome{};
    uint32_t end = 0;
    outcome.Failure = Seek(handle, SeekFromEnd, 0, &end);
    if (!Failed(outcome.Failure)) {
        // The position reached by seeking 0 bytes from the end is the size. It is stored before
        // the rewind, so Failure must be checked first.
        outcome.Size = end;
        uint32_t start = 0;
        outcome.Failure = Seek(handle, SeekFromStart, 0, &start);
    }
    RemoveDeviceErrorTrap();
    return outcome;
}

DosVersion GetDosVersion() {
    DosVersion version{};
    Platform->GetDosVersion(&version.Major, &version.Minor);
    return version;
}

FileFailure LockRange(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    InstallDeviceErrorTrap();
    NoteCall(FileCallLock);
    FileFailure failure = DosCallOutcome(Platform->LockRegion(handle, offset, length, lock));
    RemoveDeviceErrorTrap();
    return failure;
}

}  // namespace panelset
