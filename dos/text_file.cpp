#include "dos/text_file.h"

#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"
#include "state/time_of_day.h"

namespace panelset {

namespace {

constexpr uint8_t CtrlZ = 26;
constexpr uint16_t TextBufferSize = 128;

struct TextFile {
    bool Open;
    bool EndSeen;
    bool SeeksToEnd;   // DOS: no open for appending, each entry is put at the end by a seek
    bool EntryLocked;  // holds the lock of the log's entries
    uint16_t Handle;
    uint16_t Filled;
    uint16_t Next;
    uint8_t Buffer[TextBufferSize];
};

TextFile Files[TextFileSlotCount];

int16_t FailureForDevice(uint8_t deviceError) {
    switch (deviceError) {
    case DeviceWriteProtected: return FailurePermissionDenied;
    case DeviceUnknownUnit: return FailureDeviceUnavailable;
    case DeviceNotReady: return FailureDiskNotReady;
    case DeviceUnknownMedia: return FailureDiskMedia;
    default: return FailureDeviceIo;
    }
}

// Ends a DOS call made under the critical-error trap: removes the trap and
// raises the trapped failure for a refusal or a device error.  True when
// the call went through; false only once the trap is disarmed.
bool EndTrappedCall(uint16_t dosError) {
    uint8_t device = Platform->PendingDeviceError();
    Platform->RemoveDeviceTrap();
    if (dosError == DosSuccess && device == 0) return true;
    State.TextFileFailure = {dosError, device};
    RaiseFailure(FailureForDosError(dosError, device));
    return false;
}

bool Fill(TextFile& file) {
    Platform->InstallDeviceTrap();
    uint16_t done = 0;
    if (!EndTrappedCall(Platform->ReadFile(file.Handle, file.Buffer, TextBufferSize, &done))) done = 0;
    file.Filled = done;
    file.Next = 0;
    if (done == 0) file.EndSeen = true;
    return done > 0;
}

void OpenHandle(TextFile& file, uint16_t handle) {
    file.Open = true;
    file.EndSeen = false;
    file.SeeksToEnd = false;
    file.EntryLocked = false;
    file.Handle = handle;
    file.Filled = 0;
    file.Next = 0;
}

}  // namespace

int16_t FailureForDosError(uint16_t dosError, uint8_t deviceError) {
    if (dosError == DosFailedByTrap || dosError == DosSuccess) return FailureForDevice(deviceError);
    switch (dosError) {
    case DosFileNotFound: return FailureFileNotFound;
    case DosPathNotFound: return FailurePathNotFound;
    case DosTooManyOpenFiles: return FailureTooManyFiles;
    case DosAccessDenied: return FailureAccessError;
    case DosSharingViolation:
    case DosLockViolation: return FailurePermissionDenied;
    case DosInvalidDrive: return FailureDeviceUnavailable;
    case DosInsufficientMemory: return FailureOutOfMemory;
    case DosWriteProtected: return FailurePermissionDenied;
    case DosDriveNotReady: return FailureDiskNotReady;
    case DosUnknownMedia: return FailureDiskMedia;
    default: return FailureDeviceIo;
    }
}

void OpenTextForReading(TextFileSlot slot, std::string_view name) {
    State.FileInHand.Assign(name);
    ZName zname;
    MakeZName(name, zname);
    uint16_t handle = 0;
    Platform->InstallDeviceTrap();
    if (EndTrappedCall(Platform->OpenFile(zname.Bytes, static_cast<uint8_t>(State.ShareMode + AccessRead), &handle)))
        OpenHandle(Files[slot], handle);
}

bool TextAtEnd(TextFileSlot slot) {
    TextFile& file = Files[slot];
    if (!file.Open || file.EndSeen) return true;
    if (file.Next >= file.Filled && !Fill(file)) return true;
    if (file.Buffer[file.Next] == CtrlZ) file.EndSeen = true;
    return file.EndSeen;
}

bool ReadLinePiece(TextFileSlot slot, Text& piece) {
    piece.Clear();
    TextFile& file = Files[slot];
    if (TextAtEnd(slot)) {
        RaiseFailure(FailureReadPastEnd);
        return true;
    }
    while (!TextAtEnd(slot)) {
        if (piece.Length == TextCapacity) return false;
        uint8_t byte = file.Buffer[file.Next++];
        if (byte == '\n') return true;
        // The CR of a line end is never stored, so that a CR LF line holds
        // as much as an LF one; a CR inside the line is kept.
        if (byte == '\r' && (TextAtEnd(slot) || file.Buffer[file.Next] == '\n')) continue;
        piece.AppendByte(byte);
    }
    return true;
}

namespace {

// Called with the trap installed; returns with it installed.  Another run
// may create the file between the open that found none and this call:
// create (3Ch) would empty it and lose that run's entry, so from DOS 3 on
// the file is created only where there is none (5Bh), and the one that
// loses the race opens the other's file as an existing log.
uint16_t CreateForAppending(const ZName& zname, uint16_t* handle) {
    Platform->RemoveDeviceTrap();
    Platform->InstallDeviceTrap();
    if (State.DosMajor < 3) return Platform->CreateFile(zname.Bytes, handle);
    uint16_t dosError = Platform->CreateNewFile(zname.Bytes, handle);
    if (dosError != DosFileExists) return dosError;
    Platform->RemoveDeviceTrap();
    Platform->InstallDeviceTrap();
    return Platform->OpenFile(zname.Bytes, static_cast<uint8_t>(State.ShareMode + AccessReadWrite), handle);
}

}  // namespace

void OpenTextForAppending(TextFileSlot slot, std::string_view name) {
    State.FileInHand.Assign(name);
    ZName zname;
    MakeZName(name, zname);
    uint16_t handle = 0;
    Platform->InstallDeviceTrap();
    uint16_t dosError = Platform->OpenForAppending(zname.Bytes, &handle);
    if (dosError == DosSuccess) {
        Platform->RemoveDeviceTrap();
        OpenHandle(Files[slot], handle);
        return;
    }
    if (dosError == DosInvalidFunction) {
        Platform->RemoveDeviceTrap();
        Platform->InstallDeviceTrap();
        dosError = Platform->OpenFile(zname.Bytes, static_cast<uint8_t>(State.ShareMode + AccessReadWrite), &handle);
    }
    if (dosError == DosFileNotFound) dosError = CreateForAppending(zname, &handle);
    if (!EndTrappedCall(dosError)) return;
    OpenHandle(Files[slot], handle);
    Files[slot].SeeksToEnd = true;
}

namespace {

// Every PANELSET run holds this one byte, far past the end of any log, from
// the moment it looks at how the log ends until its entry is written: a
// line end missing then was cut by a run that ended in the middle of its
// entry, never by one whose entry is still on its way in.
constexpr uint32_t EntryLockOffset = 0x7FFFFFF0;
constexpr uint16_t EntryLockAttempts = 100;
constexpr uint32_t EntryLockWaitHundredths = 2;

void WaitForEntryLock() {
    uint32_t start = HundredthsNow();
    while ((HundredthsNow() + HundredthsPerDay - start) % HundredthsPerDay < EntryLockWaitHundredths) Platform->Idle();
}

// One DOS call under the critical-error trap, what it met kept rather than
// raised: a failure met while the entries are locked is raised once the
// lock is let go.
template <typename Call>
FileFailure Trapped(Call call) {
    Platform->InstallDeviceTrap();
    uint16_t dosError = call();
    FileFailure outcome{dosError, Platform->PendingDeviceError()};
    Platform->RemoveDeviceTrap();
    return outcome;
}

FileFailure LockEntries(TextFile& file, bool lock) {
    return Trapped([&] { return Platform->LockRegion(file.Handle, EntryLockOffset, 1, lock); });
}

bool TailIsLineEnd(TextFile& file) {
    uint32_t end = 0, at = 0;
    if (Failed(Trapped([&] { return Platform->SeekFile(file.Handle, SeekFromEnd, 0, &end); })) || end == 0) return true;
    const uint16_t tail = end < 2 ? 1 : 2;
    uint8_t last[2] = {};
    uint16_t done = 0;
    if (Failed(Trapped([&] { return Platform->SeekFile(file.Handle, SeekFromEnd, -tail, &at); }))) return true;
    // What cannot be read is taken to end well, as a file without a tail to
    // look at would: the entry is written as it always was.
    if (Failed(Trapped([&] { return Platform->ReadFile(file.Handle, last, tail, &done); })) || done != tail)
        return true;
    return tail == 2 && last[0] == '\r' && last[1] == '\n';
}

}  // namespace

// A lock another run keeps for all the attempts (one that hangs), or one
// that cannot be had at all (DOS without SHARE), leaves the entry to be
// written unlocked rather than lost.
void LockTextEntries(TextFileSlot slot) {
    TextFile& file = Files[slot];
    for (uint16_t attempt = 0; file.Open && attempt < EntryLockAttempts; ++attempt) {
        FileFailure lock = LockEntries(file, true);
        file.EntryLocked = !Failed(lock);
        if (file.EntryLocked) return;
        if (lock.DosError == DosSuccess) LockEntries(file, false);  // granted, but a device error came with it
        if (lock.DosError != DosLockViolation) return;
        WaitForEntryLock();
    }
}

bool TextEndsWithLineEnd(TextFileSlot slot) {
    TextFile& file = Files[slot];
    return !file.Open || TailIsLineEnd(file);
}

void WriteTextEntry(TextFileSlot slot, const uint8_t* bytes, uint16_t length) {
    TextFile& file = Files[slot];
    if (!file.Open) return;
    uint16_t done = 0;
    uint32_t end = 0;
    FileFailure outcome = NoFailure;
    if (file.SeeksToEnd) outcome = Trapped([&] { return Platform->SeekFile(file.Handle, SeekFromEnd, 0, &end); });
    if (!Failed(outcome)) outcome = Trapped([&] { return Platform->WriteFile(file.Handle, bytes, length, &done); });
    if (file.EntryLocked) LockEntries(file, false);
    file.EntryLocked = false;
    if (Failed(outcome)) {
        State.TextFileFailure = outcome;
        RaiseFailure(FailureForDosError(outcome.DosError, outcome.DeviceError));
    } else if (done < length) {
        State.TextFileFailure = NoFailure;  // a short write: nothing refused
        RaiseFailure(FailureDiskFull);
    }
}

void CloseTextFile(TextFileSlot slot) {
    TextFile& file = Files[slot];
    if (!file.Open) return;
    file.Open = false;  // first, so that a failing close is not retried by a later close-all
    Platform->InstallDeviceTrap();
    EndTrappedCall(Platform->CloseFile(file.Handle));
}

void CloseAllTextFiles() {
    for (uint8_t slot = 0; slot < TextFileSlotCount; ++slot) CloseTextFile(static_cast<TextFileSlot>(slot));
}

}  // namespace panelset
