#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

void GetDosVersion(uint8_t* major, uint8_t* minor) {
    Registers r{};
    r.ax = 0x3000;
    CallDos(r);
    // DOS 1 leaves AL at 0: it reports no version at all.
    *major = static_cast<uint8_t>(r.ax);
    *minor = static_cast<uint8_t>(r.ax >> 8);
}

uint8_t DosMajorVersion() {
    static uint8_t major;
    if (major == 0) {
        uint8_t minor;
        GetDosVersion(&major, &minor);
        if (major == 0) major = 1;
    }
    return major;
}

}  // namespace panelset::dos
