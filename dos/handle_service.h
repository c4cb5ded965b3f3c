// Handle file service: DOS file handles with explicit access and sharing
// modes.  Each call takes the handle, offset, length and buffer it works
// on and reports what DOS said of it as a FileFailure instead of failing;
// the caller decides whether to retry, give up to the fatal path or ignore
// it.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/failure.h"

namespace panelset {

enum FileOpCode : uint8_t { FileOpOpenRead = AccessRead, FileOpOpenReadWrite = AccessReadWrite };
enum TransferDirection : uint8_t { FileOpRead, FileOpWrite };

// DOS has no error code for a write that ran out of room; a short write is
// reported under the extended error "disk full" (39), so it is never mistaken
// for success.
constexpr FileFailure ShortWrite = Refused(DosDiskFull);

void InstallDeviceErrorTrap();
void RemoveDeviceErrorTrap();
// What DOS said of one call under the trap: its refusal and the device
// error recorded meanwhile.
FileFailure DosCallOutcome(uint16_t dosError);

// Opens `nameZ` (a name with its NUL) in `openMode` (access and sharing);
// `handle` is set only when nothing failed.
FileFailure OpenHandle(std::string_view nameZ, uint8_t openMode, uint16_t& handle);
FileFailure CloseFileHandle(uint16_t handle);
// A close whose outcome changes nothing: the end of a run, a file given up.
void CloseQuietly(uint16_t handle);

struct TransferOutcome {
    FileFailure Failure;
    uint16_t Count;  // bytes transferred, when nothing failed
};
// Offset 0 means "where the file stands now"; any other offset is absolute.
TransferOutcome TransferBlock(uint16_t handle, TransferDirection direction, uint32_t offset, uint8_t* buffer,
                              uint16_t count);

struct SizeOutcome {
    FileFailure Failure;
    uint32_t Size;  // when nothing failed; the file then stands at its start
};
SizeOutcome FileSizeAndRewind(uint16_t handle);

struct DosVersion {
    uint8_t Major, Minor;
};
DosVersion GetDosVersion();
// Lock (lock true) or unlock a byte range.
FileFailure LockRange(uint16_t handle, uint32_t offset, uint32_t length, bool lock);

}  // namespace panelset
