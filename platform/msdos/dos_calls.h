// Register-level access to DOS, the BIOS and the PC hardware for the real-mode
// build.  The program is a tiny-model .COM: CS, DS, ES and SS all hold the
// program's own segment, so a near pointer is also the DS-relative offset that
// int 21h expects.  Memory outside that segment is reached through FS, which
// the compiler never uses, so no segment register it relies on is disturbed.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace panelset::dos {

struct Registers {
    uint16_t ax, bx, cx, dx, si, di;
};

inline uint16_t NearOffset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Returns the carry flag: true when DOS refused the call (error code in AX).
inline bool CallDos(Registers& r) {
    uint8_t carry;
    asm volatile("int $0x21\n\tsetc %0"
                 : "=qm"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 :
                 : "memory", "cc");
    return carry != 0;
}

inline void CallVideoBios(Registers& r) {
    // Some BIOSes change BP (and function 11h/30h returns a pointer in ES:BP),
    // so both are kept across the call.
    asm volatile("pushw %%bp\n\tpushw %%es\n\tint $0x10\n\tpopw %%es\n\tpopw %%bp"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 :
                 : "memory", "cc");
}

inline uint8_t PeekByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "b"(offset) : "memory");
    return value;
}

inline uint16_t PeekWord(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "b"(offset) : "memory");
    return value;
}

inline void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(segment), "b"(offset), "r"(value) : "memory");
}

inline uint8_t InPort(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "d"(port));
    return value;
}

inline void OutPort(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "d"(port)); }

// The BIOS data area.
constexpr uint16_t BiosDataSegment = 0x40;

// The DOS version, asked once; the layer's rules for DOS 2 depend on it.
uint8_t DosMajorVersion();

// CallDos for calls that may meet a critical error.  Under DOS 2 the trap
// can only tell DOS to ignore one; such a call is then failed here with
// DosFailedByTrap, as DOS 3 and later fail it themselves.  `returnsHandle`:
// the call opens a handle in AX, which is closed again when the call fails
// this way.  (trap.cpp)
bool CallDosFailingIgnored(Registers& r, bool returnsHandle = false);

}  // namespace panelset::dos
