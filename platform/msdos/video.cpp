// What kind of display is attached and how many text rows it shows.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

namespace {

constexpr uint16_t EquipmentOffset = 0x10;
constexpr uint8_t InitialModeBits = 0x30;  // both set: 80x25 monochrome at power-on
constexpr uint16_t MonochromeStatusPort = 0x3BA;
constexpr uint8_t RetraceBit = 0x80;
constexpr uint16_t HerculesConfigPort = 0x3BF;
constexpr uint16_t MonochromeSegment = 0xB000;
constexpr uint16_t ProbeOffset = 0x7FFE;
constexpr uint16_t ProbePattern = 0x55AA;
constexpr int RetracePasses = 256;
constexpr int ReadsPerPass = 64;

struct EgaAnswer {
    bool Present;
    bool Monochrome;
    int16_t Rows;
};

EgaAnswer AskEgaBios() {
    Registers r{};
    r.ax = 0x1200;
    r.bx = 0x0010;
    CallVideoBios(r);
    EgaAnswer answer{};
    if ((r.bx & 0xFF) == 0x10) return answer;  // no EGA or VGA BIOS changed BL
    answer.Present = true;
    answer.Monochrome = (r.bx >> 8) != 0;
    Registers font{};
    font.ax = 0x1130;
    font.bx = 0;
    CallVideoBios(font);
    answer.Rows = static_cast<int16_t>((font.dx & 0xFF) + 1);
    return answer;
}

// A Hercules card toggles the retrace bit of the monochrome status port; an
// MDA does not.
bool MonochromeRetraceToggles() {
    const uint8_t first = InPort(MonochromeStatusPort) & RetraceBit;
    for (int pass = 0; pass < RetracePasses; ++pass) {
        for (int read = 0; read < ReadsPerPass; ++read) {
            if ((InPort(MonochromeStatusPort) & RetraceBit) != first) return true;
        }
    }
    return false;
}

bool MonochromeMemoryAnswers() {
    const uint16_t saved = PeekWord(MonochromeSegment, ProbeOffset);
    PokeWord(MonochromeSegment, ProbeOffset, ProbePattern);
    const uint16_t readBack = PeekWord(MonochromeSegment, ProbeOffset);
    PokeWord(MonochromeSegment, ProbeOffset, saved);
    return readBack == ProbePattern;
}

bool HerculesPresent() {
    if (!MonochromeRetraceToggles()) return false;
    if (MonochromeMemoryAnswers()) return true;
    // The upper half of a Hercules card's memory answers only once its
    // configuration switch allows it.
    OutPort(HerculesConfigPort, 1);
    return MonochromeMemoryAnswers();
}

}  // namespace

void QueryVideo(int16_t* rows, uint16_t* flags) {
    const uint8_t equipment = PeekByte(BiosDataSegment, EquipmentOffset);
    uint16_t videoFlags = (equipment & InitialModeBits) == InitialModeBits ? 0 : VideoColour;
    const EgaAnswer ega = AskEgaBios();
    *rows = ega.Present ? ega.Rows : 0;
    if (!(ega.Present && ega.Monochrome) && HerculesPresent()) videoFlags |= VideoHercules;
    *flags = videoFlags;
}

}  // namespace panelset::dos
