// The host's record locks on Linux: open file description locks.  They
// belong to the descriptor the program opened, not to the process, so no
// other descriptor's close lets go of them, and they keep out each other
// between descriptors of one process as between processes.  A port to
// another Unix writes this one function for its own locks.
#include <cerrno>
#include <fcntl.h>

#include "platform/posix/locks.h"

namespace panelset::posix {

int SetRangeLock(int descriptor, RangeLock kind, off_t start, off_t length) {
    struct flock range {};
    range.l_type = kind == RangeLock::Release ? F_UNLCK : kind == RangeLock::Exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return fcntl(descriptor, F_OFD_SETLK, &range) == 0 ? 0 : errno;
}

}  // namespace panelset::posix
