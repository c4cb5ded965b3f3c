// The environment block that DOS handed to the program.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

namespace {

constexpr uint16_t EnvironmentSegmentOffset = 0x2C;

struct EnvironmentBlock {
    uint16_t Segment;
    uint32_t Size;
};

EnvironmentBlock LocateEnvironment() {
    EnvironmentBlock block{};
    block.Segment = PeekWord(ProgramSegmentPrefix(), EnvironmentSegmentOffset);
    if (block.Segment == 0) return block;
    // The arena header in the paragraph before the block gives its size, so
    // nothing past the block's end is read as part of it.
    uint16_t header = static_cast<uint16_t>(block.Segment - 1);
    uint8_t signature = PeekByte(header, 0);
    if (signature == 'M' || signature == 'Z') {
        block.Size = static_cast<uint32_t>(PeekWord(header, 3)) * 16;
    } else {
        block.Size = EnvironmentLimit;  // a size that cannot be told: no further than any block reaches
    }
    return block;
}

}  // namespace

uint16_t ProgramSegmentPrefix() {
    static uint16_t segment;
    if (segment == 0) {
        Registers r{};
        // Function 62h is new in DOS 3; 51h does the same job under DOS 2.
        r.ax = DosMajorVersion() >= 3 ? 0x6200 : 0x5100;
        CallDos(r);
        segment = r.bx;
    }
    return segment;
}

uint8_t EnvironmentByte(uint16_t offset) {
    static EnvironmentBlock block;
    static bool located;
    if (!located) {
        block = LocateEnvironment();
        located = true;
    }
    if (block.Segment == 0 || offset >= block.Size) return 0;
    return PeekByte(static_cast<uint16_t>(block.Segment + (offset >> 4)), offset & 15);
}

}  // namespace panelset::dos
