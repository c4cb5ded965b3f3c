// A small line writer for the DOS test programs: they have no C runtime, so
// results are gathered in a buffer and written to a file with int 21h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/msdos/dos_calls.h"

namespace dostest {

class Report {
public:
    void Text(std::string_view text) {
        for (char c : text) Byte(static_cast<uint8_t>(c));
    }
    void Number(int32_t value) {
        if (value < 0) {
            Byte('-');
            value = -value;
        }
        char digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0) Byte(static_cast<uint8_t>(digits[--count]));
    }
    void Hex(uint16_t value) {
        for (int shift = 12; shift >= 0; shift -= 4)
            Byte(static_cast<uint8_t>("0123456789ABCDEF"[(value >> shift) & 15]));
    }
    // One "name=value" line.
    void Line(std::string_view name, int32_t value) {
        Text(name);
        Byte('=');
        Number(value);
        End();
    }
    void Line(std::string_view name, std::string_view value) {
        Text(name);
        Byte('=');
        Text(value);
        End();
    }
    void End() {
        Byte('\r');
        Byte('\n');
    }
    void Byte(uint8_t byte) {
        if (length_ < sizeof(buffer_)) buffer_[length_++] = byte;
    }
    // Creates (or truncates) the file and writes everything gathered.
    bool WriteTo(const char* nameZ) const {
        using panelset::dos::Registers;
        Registers r{};
        r.ax = 0x3C00;
        r.dx = panelset::dos::NearOffset(nameZ);
        if (panelset::dos::CallDos(r)) return false;
        uint16_t handle = r.ax;
        r = Registers{};
        r.ax = 0x4000;
        r.bx = handle;
        r.cx = length_;
        r.dx = panelset::dos::NearOffset(buffer_);
        bool failed = panelset::dos::CallDos(r);
        r = Registers{};
        r.ax = 0x3E00;
        r.bx = handle;
        panelset::dos::CallDos(r);
        return !failed;
    }

private:
    uint8_t buffer_[4096];
    uint16_t length_ = 0;
};

// Ends the process with `code`, for the batch file's ERRORLEVEL chain.
[[noreturn]] inline void Exit(uint8_t code) {
    for (;;) asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)) : "memory");
}

}  // namespace dostest
