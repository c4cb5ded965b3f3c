// Current drive and directory, and the directory search of int 21h.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

uint8_t GetCurrentDrive() {
    Registers r{};
    r.ax = 0x1900;
    CallDos(r);
    return static_cast<uint8_t>(r.ax);
}

// Drive 0 means the current drive and 1 means A:, whereas GetCurrentDrive answers 0 for A:, so the
// two numberings differ by one.
uint16_t GetCurrentDirectory(uint8_t drive, char* directory64) {
    Registers r{};
    r.ax = 0x4700;
    r.dx = drive;
    r.si = NearOffset(directory64);
    return CallDosFailingIgnored(r) ? r.ax : 0;
}

// DOS keeps both the match and the search state here, so set it before FindFirst and leave it
// intact until the last FindNext.
void SetTransferArea(FindArea* area) {
    Registers r{};
    r.ax = 0x1A00;
    r.dx = NearOffset(area->Bytes);
    CallDos(r);
}

uint16_t FindFirst(const char* patternZ, uint16_t attributes) {
    Registers r{};
    r.ax = 0x4E00;
    r.cx = attributes;
    r.dx = NearOffset(patternZ);
    return CallDosFailingIgnored(r) ? r.ax : 0;
}

uint16_t FindNext() {
    Registers r{};
    r.ax = 0x4F00;
    return CallDosFailingIgnored(r) ? r.ax : 0;
}

}  // namespace panelset::dos
