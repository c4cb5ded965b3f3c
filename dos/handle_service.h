// Handle file service: DOS file handles with explicit access and sharing
// modes.  Every call reports its outcome as an ECode (state/failure.h)
// instead of failing; the caller decides whether to retry, give up to the
// fatal path or ignore it.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/failure.h"

namespace panelset {

enum FileOpCode : uint16_t { FileOpOpenRead = 0, FileOpOpenReadWrite = 2, FileOpRead = 0, FileOpWrite = 1 };

// DOS has no error code for a write that ran out of room; a short write is
// reported under the extended error "disk full" (39), so it is never mistaken
// for success.
constexpr int16_t ECodeShortWrite = RefusalECode(DosDiskFull);

void InstallDeviceErrorTrap();
void RemoveDeviceErrorTrap();
// Outcome of one DOS call under the trap: 0 to go on, else the ECode to report.
int16_t DosCallOutcome(uint16_t dosError);

// `name` is empty (close `fileHandle`) or a file name with its NUL appended.
void OpenCloseFile(uint16_t& fileOp, std::string_view name, uint16_t& openMode, uint16_t& fileAttributes,
                   uint16_t& fileHandle, int16_t& eCode);
// Offset 0 means "where the file stands now"; any other offset is absolute.
void TransferBlock(uint16_t& fileHandle, uint16_t& fileOp, uint32_t& transferOffset, uint8_t*& buffer,
                   uint16_t& transferCount, int16_t& eCode);
void FileSizeAndRewind(uint16_t& fileHandle, uint32_t& fileSize, int16_t& eCode);
void CloseHandle(uint16_t& fileHandle, int16_t& rc);
void GetDosVersion(uint16_t& dosMajor, uint16_t& dosMinor);
// Lock (lock true) or unlock a byte range; ECode as above.
void LockRange(uint16_t& fileHandle, uint32_t offset, uint32_t length, bool lock, int16_t& eCode);

}  // namespace panelset
