// Lines to standard output through DOS handle 1, so that the list can be
// redirected: PANELSET /L > WHO.TXT.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

namespace {

constexpr uint16_t StandardOutputHandle = 1;
constexpr uint16_t LongestLine = LongestStandardOutputLine;

}  // namespace

uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length) {
    // One write per line: the line and its CR LF together.
    static uint8_t buffer[LongestLine + 2];
    if (length > LongestLine) length = LongestLine;
    for (uint16_t i = 0; i < length; ++i) buffer[i] = line[i];
    buffer[length] = '\r';
    buffer[length + 1] = '\n';
    const uint16_t count = static_cast<uint16_t>(length + 2);
    Registers r{};
    r.ax = 0x4000;
    r.bx = StandardOutputHandle;
    r.cx = count;
    r.dx = NearOffset(buffer);
    if (CallDosFailingIgnored(r)) return r.ax;
    // DOS reports a full disk as a short count, not as an error.
    return r.ax < count ? DosDiskFull : DosSuccess;
}

uint16_t FlushStandardOutput() { return DosSuccess; }

}  // namespace panelset::dos
