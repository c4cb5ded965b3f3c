// What every core test starts from: a fresh fake machine in force, the
// program state at its start values, and the console over the fake screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_platform.h"
#include "screen/console.h"
#include "state/program_state.h"

namespace panelset {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::ResetFake();
        ResetProgramState();
        InitConsole();
    }
    // Every test that closes a file must have let go of its record locks
    // first, in each of its cases: the count survives the resets between them.
    void TearDown() override {
        EXPECT_EQ(fake::ClosesHoldingLocks(), closesHoldingLocksBefore_)
            << "a file was closed while it still held record locks";
    }

private:
    int closesHoldingLocksBefore_ = fake::ClosesHoldingLocks();
};

// A PC attribute byte: background in the high nibble, blink in bit 7.
constexpr uint8_t Attribute(int fore, int back) {
    return static_cast<uint8_t>(((back & 7) << 4) | (fore & 15) | ((fore & 16) ? 128 : 0));
}

inline std::string Repeat(char c, int count) { return std::string(count, c); }
inline std::string Repeat(uint8_t c, int count) { return std::string(count, static_cast<char>(c)); }

// Columns 2 to 78 of a row that shows `text` centred as ShowCentred puts it.
inline std::string CentredInside(const std::string& text) {
    std::string row(77, ' ');
    row.replace(38 - text.size() / 2, text.size(), text);
    return row;
}

}  // namespace panelset
