// The program's allocator, linked into this test alone: gtest itself runs
// on it, and the cases below take it through each of its ways.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

bool AlignedTo(const void* pointer, size_t alignment) { return reinterpret_cast<uintptr_t>(pointer) % alignment == 0; }

TEST(Memory, TheLatestAllocationGrowsShrinksAndIsTakenBackInPlace) {
    char* first = static_cast<char*>(std::malloc(10));
    std::memcpy(first, "0123456789", 10);
    char* grown = static_cast<char*>(std::realloc(first, 5000));
    EXPECT_EQ(grown, first);
    EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);
    EXPECT_EQ(malloc_usable_size(grown), 5000u);
    std::memset(grown, 0x5A, 5000);
    std::free(grown);
    // The space given back is handed out again, and calloc clears it.
    unsigned char* cleared = static_cast<unsigned char*>(std::calloc(100, 50));
    EXPECT_EQ(static_cast<void*>(cleared), static_cast<void*>(first));
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(cleared[i], 0) << i;
    std::free(cleared);
}

TEST(Memory, AnEarlierAllocationMovesWithItsContentWhenItGrows) {
    char* earlier = static_cast<char*>(std::malloc(16));
    std::memcpy(earlier, "kept across a move", 16);
    char* later = static_cast<char*>(std::malloc(16));
    std::memcpy(later, "after it", 9);
    char* moved = static_cast<char*>(std::realloc(earlier, 64));
    EXPECT_NE(moved, earlier);
    EXPECT_EQ(std::memcmp(moved, "kept across a move", 16), 0);
    EXPECT_EQ(std::realloc(moved, 8), moved);  // shrinking never moves
    EXPECT_STREQ(later, "after it");
    std::free(later);
    std::free(moved);
    std::free(earlier);
}

TEST(Memory, AlignmentsAndRefusals) {
    for (size_t size : {1u, 7u, 24u, 100u})
        EXPECT_TRUE(AlignedTo(std::malloc(size), alignof(std::max_align_t))) << size;
    void* page = nullptr;
    ASSERT_EQ(posix_memalign(&page, 4096, 10), 0);
    EXPECT_TRUE(AlignedTo(page, 4096));
    EXPECT_TRUE(AlignedTo(std::aligned_alloc(256, 512), 256));
    EXPECT_EQ(posix_memalign(&page, 24, 10), EINVAL);
    volatile size_t huge = SIZE_MAX - 8;  // past what the compiler lets a literal ask
    EXPECT_EQ(std::malloc(huge), nullptr);
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_EQ(std::calloc(huge / 2, 4), nullptr);
}

// Far past the static block: memory comes from the host, and every byte of
// it stays the program's.
TEST(Memory, MoreThanTheBlockHolds) {
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i) names.push_back(std::string(100, static_cast<char>('a' + i % 26)));
    void* large = std::malloc(size_t{3} << 20);
    ASSERT_NE(large, nullptr);
    std::memset(large, 1, size_t{3} << 20);
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(names[i], std::string(100, static_cast<char>('a' + i % 26)));
}

}  // namespace
