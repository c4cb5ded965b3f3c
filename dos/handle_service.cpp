#include "dos/handle_service.h"

#include "platform/platform.h"
#include "state/program_state.h"

namespace panelset {

namespace {

// The host's words for a failure name the call and the file it was for.
void NoteCall(uint8_t call) { State.FileCall = call; }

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

int16_t DosCallOutcome(uint16_t dosError) {
    if (dosError != DosSuccess) return RefusalECode(dosError);
    // A write-protect error (number 0) cannot be told from none here; DOS
    // reports it as a refusal as well, which the line above catches.
    return static_cast<int16_t>(Platform->PendingDeviceError());
}

int16_t OpenHandle(std::string_view nameZ, uint8_t openMode, uint16_t& handle) {
    InstallDeviceErrorTrap();
    NoteOpen(nameZ);
    uint16_t opened = 0;
    uint16_t dosError = Platform->OpenFile(nameZ.data(), openMode, &opened);
    int16_t eCode = DosCallOutcome(dosError);
    if (eCode == 0) handle = opened;
    else if (dosError == DosSuccess) Platform->CloseFile(opened);  // opened, but under a device error: do not leak it
    RemoveDeviceErrorTrap();
    return eCode;
}

int16_t CloseFileHandle(uint16_t handle) {
    InstallDeviceErrorTrap();
    NoteCall(FileCallClose);
    int16_t eCode = DosCallOutcome(Platform->CloseFile(handle));
    RemoveDeviceErrorTrap();
    return eCode;
}

void CloseQuietly(uint16_t handle) { Platform->CloseFile(handle); }

TransferOutcome TransferBlock(uint16_t handle, TransferDirection direction, uint32_t offset, uint8_t* buffer,
                              uint16_t count) {
    InstallDeviceErrorTrap();
    uint32_t position = 0;
    NoteCall(FileCallSeek);
    TransferOutcome outcome{
        offset != 0 ? Seek(handle, SeekFromStart, static_cast<int32_t>(offset), &position) : int16_t{0}, 0};
    if (outcome.ECode == 0) {
        bool write = direction == FileOpWrite;
        NoteCall(write ? FileCallWrite : FileCallRead);
        uint16_t done = 0;
        uint16_t dosError = write ? Platform->WriteFile(handle, buffer, count, &done)
                                  : Platform->ReadFile(handle, buffer, count, &done);
        outcome.ECode = DosCallOutcome(dosError);
        if (outcome.ECode == 0 && write && done < count) outcome.ECode = ECodeShortWrite;
        if (outcome.ECode == 0) outcome.Count = done;
    }
    RemoveDeviceErrorTrap();
    return outcome;
}

SizeOutcome FileSizeAndRewind(uint16_t handle) {
    InstallDeviceErrorTrap();
    NoteCall(FileCallSeek);
    SizeOutcome outcome{};
    uint32_t end = 0;
    outcome.ECode = Seek(handle, SeekFromEnd, 0, &end);
    if (outcome.ECode == 0) {
        outcome.Size = end;
        uint32_t start = 0;
        outcome.ECode = Seek(handle, SeekFromStart, 0, &start);
    }
    RemoveDeviceErrorTrap();
    return outcome;
}

DosVersion GetDosVersion() {
    DosVersion version{};
    Platform->GetDosVersion(&version.Major, &version.Minor);
    return version;
}

int16_t LockRange(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    InstallDeviceErrorTrap();
    NoteCall(FileCallLock);
    int16_t eCode = DosCallOutcome(Platform->LockRegion(handle, offset, length, lock));
    RemoveDeviceErrorTrap();
    return eCode;
}

}  // namespace panelset
