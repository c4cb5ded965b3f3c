// DOS file handles over host file descriptors.
//
// The handle numbers are platform/native/handle_table.h's.  The sharing bits
// of an open are accepted and not enforced: Linux has no deny modes, and
// the byte-range locks below are what keeps cooperating programs apart.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset::posix {

uint16_t OpenFile(const char* nameZ, uint8_t mode, uint16_t* handle);
uint16_t CreateFile(const char* nameZ, uint16_t* handle);
uint16_t CreateNewFile(const char* nameZ, uint16_t* handle);
uint16_t OpenForAppending(const char* nameZ, uint16_t* handle);
bool NamesOpenFile(uint16_t handle, const char* nameZ);
uint16_t CloseFile(uint16_t handle);
uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
uint16_t SeekFile(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position);

// For the locks (locks.cpp): the descriptor behind a handle (-1 for none),
// and whether the handle was opened for writing.
int DescriptorOf(uint16_t handle);
bool HandleIsWritable(uint16_t handle);
// While `hold` is set, a write through the handle first holds the ending
// signals back (HoldSignalsForRecordUpdate): the records it writes are
// locked, and the write must be finished whole.
void HoldSignalsAtWrites(uint16_t handle, bool hold);

// An open never waits for a FIFO's other end or a device: a name that
// stands for no file is refused as access denied, and this says what it
// stands for ("a FIFO (named pipe)"), "" when the last open was not
// refused for it.
std::string_view RefusedNotAFile();

// Whether the last create or append open (the error log's) was refused
// because the name is a symbolic link, which it never follows.
bool RefusedSymbolicLink();

}  // namespace panelset::posix
