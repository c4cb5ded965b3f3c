/*
 * Wraps the platform's DOS file calls so that each outcome goes back to the caller, with no retry
 * here. The trapped calls keep one order: install the device error trap, note the call in
 * State.FileCall, make it, turn its result into an ECode with DosCallOutcome while the trap is
 * still in place, then remove the trap. CloseHandle and GetDosVersion work without the trap.
 */
#include "dos/handle_service.h"

#include "platform/platform.h"
#include "state/program_state.h"

namespace panelset {

namespace {

// The host's words for a failure name the call and the file it was for.
void NoteCall(uint8_t call) { State.FileCall = call; }

// The name must carry its NUL, which is cut off here; on an empty name size() - 1 would wrap
// round.
void NoteOpen(std::string_view nameZ) {
    NoteCall(FileCallOpen);
    State.FileInHand.Assign(Head(nameZ, nameZ.size() - 1));
}

int16_t Seek(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position) {
    return DosCallOutcome(Platform->SeekFile(handle, method, offset, position));
}

}  // namespace

void InstallDeviceErrorTrap() { Platform->InstallDeviceTrap(); }
void RemoveDeviceErrorTrap() { Platform->RemoveDeviceTrap(); }

// A refusal by DOS outranks a device error, which is asked for only when the call itself went
// through.
int16_t DosCallOutcome(uint16_t dosError) {
    if (dosError != DosSuccess) return RefusalECode(dosError);
    // A write-protect error (number 0) cannot be told from none here; DOS
    // reports it as a refusal as well, which the line above catches.
    return static_cast<int16_t>(Platform->PendingDeviceError());
}

void OpenCloseFile(uint16_t& fileOp, std::string_view name, uint16_t& openMode, uint16_t& fileAttributes,
                   uint16_t& fileHandle, int16_t& eCode) {
    (void)fileOp;          // the access code travels in openMode
    (void)fileAttributes;  // opening and closing take no attributes
    InstallDeviceErrorTrap();
    if (name.empty()) {
        NoteCall(FileCallClose);
        eCode = DosCallOutcome(Platform->CloseFile(fileHandle));
    } else {
        NoteOpen(name);
        uint16_t opened = 0;
        uint16_t dosError = Platform->OpenFile(name.data(), static_cast<uint8_t>(openMode), &opened);
        eCode = DosCallOutcome(dosError);
        // The caller's handle changes only on success, so a failed open leaves it at its earlier
        // value.
        if (eCode == 0) fileHandle = opened;
        else if (dosError == DosSuccess)
            Platform->CloseFile(opened);  // opened, but under a device error: do not leak it
    }
    RemoveDeviceErrorTrap();
}

void TransferBlock(uint16_t& fileHandle, uint16_t& fileOp, uint32_t& transferOffset, uint8_t*& buffer,
                   uint16_t& transferCount, int16_t& eCode) {
    InstallDeviceErrorTrap();
    uint32_t position = 0;
    NoteCall(FileCallSeek);
    eCode = transferOffset != 0 ? Seek(fileHandle, SeekFromStart, static_cast<int32_t>(transferOffset), &position) : 0;
    if (eCode == 0) {
        NoteCall(fileOp == FileOpWrite ? FileCallWrite : FileCallRead);
        uint16_t done = 0;
        uint16_t dosError = fileOp == FileOpWrite ? Platform->WriteFile(fileHandle, buffer, transferCount, &done)
                                                  : Platform->ReadFile(fileHandle, buffer, transferCount, &done);
        eCode = DosCallOutcome(dosError);
        // Only a write must be complete. A read of 1280 that yields 900 gives ECode 0 and a count
        // of 900; a write of 241 that stores 100 fails and leaves transferCount at 241.
        if (eCode == 0 && fileOp == FileOpWrite && done < transferCount) eCode = ECodeShortWrite;
        if (eCode == 0) transferCount = done;
    }
    RemoveDeviceErrorTrap();
}

void FileSizeAndRewind(uint16_t& fileHandle, uint32_t& fileSize, int16_t& eCode) {
    InstallDeviceErrorTrap();
    NoteCall(FileCallSeek);
    uint32_t end = 0;
    eCode = Seek(fileHandle, SeekFromEnd, 0, &end);
    if (eCode == 0) {
        // Stored before the rewind, so the size is set even if that seek fails. The rewind lets a
        // TransferBlock with offset 0 start at the first byte.
        fileSize = end;
        uint32_t start = 0;
        eCode = Seek(fileHandle, SeekFromStart, 0, &start);
    }
    RemoveDeviceErrorTrap();
}

// Hands back the raw DOS error, not an ECode, and leaves State.FileCall alone.
void CloseHandle(uint16_t& fileHandle, int16_t& rc) { rc = static_cast<int16_t>(Platform->CloseFile(fileHandle)); }

void GetDosVersion(uint16_t& dosMajor, uint16_t& dosMinor) {
    uint8_t major = 0, minor = 0;
    Platform->GetDosVersion(&major, &minor);
    // Replaces only the low byte: 0x1200 with major 5 becomes 0x1205.
    dosMajor = static_cast<uint16_t>((dosMajor & 0xFF00) | major);
    dosMinor = static_cast<uint16_t>((dosMinor & 0xFF00) | minor);
}

void LockRange(uint16_t& fileHandle, uint32_t offset, uint32_t length, bool lock, int16_t& eCode) {
    InstallDeviceErrorTrap();
    NoteCall(FileCallLock);
    eCode = DosCallOutcome(Platform->LockRegion(fileHandle, offset, length, lock));
    RemoveDeviceErrorTrap();
}

}  // namespace panelset
