// Byte-range locks of int 21h 5Ch over the host's record locks, and the
// bounds of the record update that a signal must not cut in two.
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace panelset::posix {

uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock);

enum class RangeLock { Shared, Exclusive, Release };

// Takes or lets go of a lock on `length` bytes from `start`, never waiting:
// 0, or the errno of the refusal (EAGAIN or EACCES for a range another
// holds).  Written for each OS (linux_record_locks.cpp).
int SetRangeLock(int descriptor, RangeLock kind, off_t start, off_t length);

}  // namespace panelset::posix
