#include "platform/posix/standard_output.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <poll.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/native/charset.h"
#include "platform/posix/cp437.h"
#include "platform/native/line_buffer.h"
#include "platform/native/screen.h"
#include "platform/posix/error_codes.h"
#include "platform/posix/control.h"
#include "state/large_data.h"

namespace panelset::posix {
namespace {

constexpr int OutputFd = 1;

bool Started = false;
native::Charset ReaderCharset = native::Charset::Ascii;

void Start() {
    if (Started) return;
    Started = true;
    ReaderCharset = LocaleCharset();
    IgnoreBrokenPipe();
    native::SendPageToStandardError();
}

// A standard output that the caller left non-blocking is waited on until it
// takes more, as a blocking one would make the write wait.
bool WaitedForRoom() {
    struct pollfd output {
        OutputFd, POLLOUT, 0
    };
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

// Apart from the small data: only a run that writes lines touches it.
PANELSET_LARGE_DATA("output") native::LineBuffer Held{};

}  // namespace

namespace {

// In the reader's set, as the screen writes it: outside UTF-8 no byte from
// 128 to 159 reaches a terminal that might obey it.
uint16_t Hold(const uint8_t* bytes, uint16_t length, bool endsLine) {
    Start();
    std::string text;
    for (uint16_t i = 0; i < length; ++i) native::AppendCp437In(text, bytes[i], ReaderCharset);
    if (endsLine) text += '\n';
    return native::HoldLine(Held, text, WriteAll);
}

}  // namespace

uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length) { return Hold(line, length, true); }

uint16_t WriteStandardOutputPiece(const uint8_t* piece, uint16_t length) { return Hold(piece, length, false); }

uint16_t FlushStandardOutput() { return native::DeliverHeld(Held, WriteAll); }

}  // namespace panelset::posix
