/*
 * Puts a recording function in the place of the real output, so that the tests see which bytes a
 * LineBuffer lets go of, when, and in how many writes. HoldLine gathers lines and writes only when
 * it has to, and DeliverHeld writes what is left. Record keeps a copy of each write in Writes and
 * answers with Refusal; both are shared by all the tests, so SetUp resets them before each one.
 */
#include "platform/native/line_buffer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace panelset::native {
namespace {

std::vector<std::string> Writes;
uint16_t Refusal = 0;

uint16_t Record(const char* bytes, size_t count) {
    Writes.emplace_back(bytes, count);
    return Refusal;
}

struct LineBufferTest : ::testing::Test {
    LineBuffer Buffer{};
    void SetUp() override {
        Writes.clear();
        Refusal = 0;
    }
};

TEST_F(LineBufferTest, LinesWaitForTheFlushAndAreNeverCutWhenTheyFit) {
    const std::string almostFull(LineBuffer::Capacity - 10, 'a');
    EXPECT_EQ(HoldLine(Buffer, almostFull, Record), 0);
    EXPECT_EQ(HoldLine(Buffer, "short\n", Record), 0);
    EXPECT_TRUE(Writes.empty());
    // Five bytes are left: the held ones go first, and the line whole after them.
    EXPECT_EQ(HoldLine(Buffer, "a longer line\n", Record), 0);
    ASSERT_EQ(Writes.size(), 1u);
    EXPECT_EQ(Writes[0], almostFull + "short\n");
    EXPECT_EQ(DeliverHeld(Buffer, Record), 0);
    ASSERT_EQ(Writes.size(), 2u);
    EXPECT_EQ(Writes[1], "a longer line\n");
    EXPECT_EQ(DeliverHeld(Buffer, Record), 0);
    EXPECT_EQ(Writes.size(), 2u) << "nothing held, nothing written";
}

TEST_F(LineBufferTest, OnlyALineLongerThanTheBufferIsSplit) {
    const std::string huge(LineBuffer::Capacity * 2 + 100, 'x');
    EXPECT_EQ(HoldLine(Buffer, "before\n", Record), 0);
    EXPECT_EQ(HoldLine(Buffer, huge, Record), 0);
    EXPECT_EQ(DeliverHeld(Buffer, Record), 0);
    std::string all;
    for (const std::string& write : Writes) {
        EXPECT_LE(write.size(), LineBuffer::Capacity);
        all += write;
    }
    // The held line goes out in a write of its own, not topped up with the start of the long one.
    EXPECT_EQ(Writes[0], "before\n");
    EXPECT_EQ(all, "before\n" + huge);
}

TEST_F(LineBufferTest, AFailedWriteIsReportedAndItsBytesAreNotTriedAgain) {
    // One byte of room is left, so the five of "next\n" force a write, which is refused with 39.
    EXPECT_EQ(HoldLine(Buffer, std::string(LineBuffer::Capacity - 1, 'a'), Record), 0);
    Refusal = 39;
    EXPECT_EQ(HoldLine(Buffer, "next\n", Record), 39);
    Refusal = 0;
    // The single entry in Writes is the refused attempt, since Record stores the bytes before it
    // answers. The held bytes and "next\n" are both gone by now.
    EXPECT_EQ(DeliverHeld(Buffer, Record), 0);
    EXPECT_EQ(Writes.size(), 1u);
}

}  // namespace
}  // namespace panelset::native
