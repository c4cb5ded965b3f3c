#include "platform/posix/standard_output.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/cp437.h"
#include "platform/posix/errno_map.h"

namespace panelset::posix {
namespace {

constexpr int OutputFd = 1;

bool Started = false;

void Start() {
    if (Started) return;
    Started = true;
    // A reader that went away must fail the write with EPIPE, which the run
    // reports, instead of ending the process silently.
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace

uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length) {
    Start();
    std::string text = Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(line), length));
    text += '\n';
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t put = write(OutputFd, text.data() + at, text.size() - at);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == ENOSPC) return DosDiskFull;
        if (put < 0) return FailedCall(errno, IoKind::Write);
        if (put == 0) return DosDiskFull;
        at += static_cast<size_t>(put);
    }
    return DosSuccess;
}

bool StandardOutputCarriesLines() { return Started; }

}  // namespace panelset::posix
