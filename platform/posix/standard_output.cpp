#include "platform/posix/standard_output.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <poll.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/host/charset.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/terminal_restore.h"

namespace panelset::posix {
namespace {

constexpr int OutputFd = 1;
// The lines are held here and written a buffer at a time: one write() per
// line would cost the list a system call for every node.
constexpr size_t HeldCapacity = 4096;
constexpr size_t LongestCharacter = 4;  // bytes of one character in UTF-8

bool Started = false;
host::Charset ReaderCharset = host::Charset::Ascii;
char Held[HeldCapacity];
size_t HeldLength = 0;

void Start() {
    if (Started) return;
    Started = true;
    ReaderCharset = host::CharsetOfLocale(getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG"));
    IgnoreBrokenPipe();
}

// A standard output that the caller left non-blocking is waited on until it
// takes more, as a blocking one would make the write wait.
bool WaitedForRoom() {
    struct pollfd output{OutputFd, POLLOUT, 0};
    int ready;
    do ready = poll(&output, 1, -1);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

uint16_t WriteAll(const char* bytes, size_t count) {
    size_t at = 0;
    while (at < count) {
        const ssize_t put = write(OutputFd, bytes + at, count - at);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitedForRoom()) continue;
        if (put < 0 && errno == ENOSPC) return DosDiskFull;
        if (put < 0 && errno == EPIPE) return DosBrokenPipe;
        if (put < 0) return FailedCall(errno, IoKind::Write);
        if (put == 0) return DosDiskFull;
        at += static_cast<size_t>(put);
    }
    return DosSuccess;
}

// What does not go out is dropped: the run fails on it, and a later flush
// on the way out must not try the same bytes again.
uint16_t Deliver() {
    const uint16_t result = WriteAll(Held, HeldLength);
    HeldLength = 0;
    return result;
}

// A character in the reader's set, as the screen writes it: outside UTF-8
// no byte from 128 to 159 reaches a terminal that might obey it.
void HoldCharacter(uint8_t cp437) {
    std::string character;
    host::AppendCp437In(character, cp437, ReaderCharset);
    character.copy(Held + HeldLength, character.size());
    HeldLength += character.size();
}

uint16_t MakeRoom(size_t bytes) {
    if (HeldCapacity - HeldLength >= bytes) return DosSuccess;
    return Deliver();
}

}  // namespace

uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length) {
    Start();
    // A line goes out whole when it fits, so that a reader of a pipe never
    // waits on half a line; only one longer than the buffer is split.
    uint16_t result = MakeRoom(length * LongestCharacter + 1);
    for (uint16_t i = 0; i < length && result == DosSuccess; ++i) {
        result = MakeRoom(LongestCharacter);
        if (result == DosSuccess) HoldCharacter(line[i]);
    }
    if (result == DosSuccess) result = MakeRoom(1);
    if (result == DosSuccess) Held[HeldLength++] = '\n';
    return result;
}

uint16_t FlushStandardOutput() { return Deliver(); }

bool StandardOutputCarriesLines() { return Started; }

}  // namespace panelset::posix
