// The fake machine's disk: drives, directories and files held in memory,
// reached through DOS handles with the results DOS would give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panelset::fake {

// Drives.  C: exists after a reset; others exist only once added.
void AddDrive(char letter);
// A drive that is known to DOS but holds no disk: every access to it raises
// a critical error with `deviceError` (default: not ready).
void SetDriveNotReady(char letter, bool notReady, uint8_t deviceError = 2);
// Bytes that may still be written to the drive before it is full; a write
// beyond that transfers what fits and reports the shorter count, as DOS does.
void SetDriveFreeBytes(char letter, int64_t freeBytes);

// Creates every directory on the way, like a series of MD commands.
void MakeDirectory(std::string_view path);
// Creates (or replaces) a file with these bytes, making its directories.
void PutFile(std::string_view path, std::string_view bytes, uint8_t attributes = 0);
void SetFileAttributes(std::string_view path, uint8_t attributes);
void RemoveFile(std::string_view path);
// The file's bytes, or nothing when there is no such file.
std::optional<std::string> FileBytes(std::string_view path);
bool FileExists(std::string_view path);

// Drive and directory, e.g. "C:\WC" or "A:\".
void SetCurrentDirectory(std::string_view path);

// Opens of this file are refused with `dosError` (a host that holds it with
// a sharing mode that excludes us gives 32); 0 lifts the refusal.
void RefuseOpens(std::string_view path, uint16_t dosError);
// A byte range locked by another process, as SHARE keeps it.
void LockRangeElsewhere(std::string_view path, uint32_t offset, uint32_t length);
// Without SHARE, DOS has no locks: LockRegion answers 1 (invalid function).
void SetShareLoaded(bool loaded);
// Closes of a handle that still held record locks, counted since the test
// program started (a reset does not clear it).  A program must unlock what
// it locked before it closes the file: DOS does not promise to release the
// ranges (the fake keeps them locked against every later handle).
int ClosesHoldingLocks();
// Handles beyond this number of open files give DOS error 4.
void SetMaxOpenFiles(int count);

int OpenFileCount();
// Number of opens (3Dh) and creates (3Ch) made so far, successful or not.
int OpenCalls();
int CreateCalls();
// Every name handed to open or create, in order, exactly as passed.
const std::vector<std::string>& OpenedNames();
// The mode (access and sharing) of each open (3Dh), in order.
const std::vector<uint8_t>& OpenModes();

}  // namespace panelset::fake
