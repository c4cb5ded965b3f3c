// File handle services of int 21h.  Each returns 0 or the DOS error code.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

namespace {

uint16_t Outcome(bool carry, const Registers& r) { return carry ? r.ax : 0; }

// Read (3Fh) and write (40h) take the same registers.
uint16_t TransferBytes(uint16_t function, uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    Registers r{};
    r.ax = function;
    r.bx = handle;
    r.cx = count;
    r.dx = NearOffset(buffer);
    bool carry = CallDosFailingIgnored(r);
    if (!carry) *done = r.ax;
    return Outcome(carry, r);
}

}  // namespace

uint16_t OpenFile(const char* nameZ, uint8_t mode, uint16_t* handle) {
    Registers r{};
    r.ax = static_cast<uint16_t>(0x3D00 | mode);
    r.dx = NearOffset(nameZ);
    bool carry = CallDosFailingIgnored(r, true);
    if (!carry) *handle = r.ax;
    return Outcome(carry, r);
}

namespace {

// Create (3Ch) and create new (5Bh) take the same registers.
uint16_t Create(uint16_t function, const char* nameZ, uint16_t* handle) {
    Registers r{};
    r.ax = function;
    r.cx = 0;  // a normal file: no read-only, hidden or system bit
    r.dx = NearOffset(nameZ);
    bool carry = CallDosFailingIgnored(r, true);
    if (!carry) *handle = r.ax;
    return Outcome(carry, r);
}

}  // namespace

uint16_t CreateFile(const char* nameZ, uint16_t* handle) { return Create(0x3C00, nameZ, handle); }

uint16_t CreateNewFile(const char* nameZ, uint16_t* handle) { return Create(0x5B00, nameZ, handle); }

uint16_t OpenForAppending(const char*, uint16_t*) { return DosInvalidFunction; }

// DOS cannot tell one file from another behind a name.
bool NamesOpenFile(uint16_t, const char*) { return true; }

uint16_t CloseFile(uint16_t handle) {
    Registers r{};
    r.ax = 0x3E00;
    r.bx = handle;
    return Outcome(CallDosFailingIgnored(r), r);
}

uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    return TransferBytes(0x3F00, handle, buffer, count, done);
}

uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    return TransferBytes(0x4000, handle, buffer, count, done);
}

uint16_t SeekFile(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position) {
    Registers r{};
    r.ax = static_cast<uint16_t>(0x4200 | method);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    r.dx = static_cast<uint16_t>(offset);
    bool carry = CallDosFailingIgnored(r);
    if (!carry) *position = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
    return Outcome(carry, r);
}

uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    // DOS 2 has no function 5Ch and would not even report it as unknown.
    if (DosMajorVersion() < 3) return DosInvalidFunction;
    Registers r{};
    r.ax = lock ? 0x5C00 : 0x5C01;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(offset >> 16);
    r.dx = static_cast<uint16_t>(offset);
    r.si = static_cast<uint16_t>(length >> 16);
    r.di = static_cast<uint16_t>(length);
    return Outcome(CallDosFailingIgnored(r), r);
}

}  // namespace panelset::dos
