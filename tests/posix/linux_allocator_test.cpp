// The program's allocator, linked into this test alone: gtest itself runs
// on it, and the cases below take it through each of its ways.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool AlignedTo(const void* pointer, size_t alignment) { return reinterpret_cast<uintptr_t>(pointer) % alignment == 0; }

// The process's mapped size in bytes, as the kernel counts it.
size_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A block freed before later ones is handed out again, small or mapped.
TEST(Allocator, AFreedBlockIsHandedOutAgainWhateverCameAfterIt) {
    for (size_t size : {size_t{24}, size_t{3000}, size_t{200000}}) {
        void* first = std::malloc(size);
        void* later = std::malloc(size);
        std::free(first);
        void* again = std::malloc(size);
        EXPECT_EQ(again, first) << size;
        std::free(again);
        std::free(later);
    }
}

// Blocks of every size, a window of them alive at a time, far more bytes
// in all than the process ever maps: what is freed is used again or given
// back to the kernel.
TEST(Allocator, AFullWindowOfAllocationsKeepsTheProcessSizeFlat) {
    constexpr int Window = 64;
    std::vector<void*> alive(Window, nullptr);
    uint32_t random = 12345;
    auto next = [&random] { return random = random * 1103515245u + 12345u; };
    auto churn = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            void*& slot = alive[next() % Window];
            std::free(slot);
            // Mostly small blocks, now and then one too large for a class.
            const size_t size = i % 97 == 0 ? (size_t{1} << 20) + next() % 4096 : next() % 70000;
            slot = std::malloc(size);
            ASSERT_NE(slot, nullptr);
            static_cast<unsigned char*>(slot)[0] = 1;
        }
    };
    churn(20000);
    const size_t settled = MappedBytes();
    churn(200000);  // about 15 GiB handed out
    EXPECT_LT(MappedBytes(), settled + (size_t{8} << 20)) << "settled at " << settled;
    for (void* block : alive) std::free(block);
}

TEST(Allocator, ReallocKeepsTheContentAndFollowsTheCLibrarysRules) {
    char* small = static_cast<char*>(std::malloc(10));
    std::memcpy(small, "0123456789", 10);
    char* later = static_cast<char*>(std::malloc(16));
    std::memcpy(later, "after it", 9);
    char* grown = static_cast<char*>(std::realloc(small, 100000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);
    EXPECT_GE(malloc_usable_size(grown), 100000u);
    std::memset(grown, 0x5A, malloc_usable_size(grown));  // every usable byte is the caller's
    EXPECT_STREQ(later, "after it");
    EXPECT_EQ(std::realloc(grown, 8), grown) << "shrinking never moves";
    char* mapped = static_cast<char*>(std::realloc(grown, 3u << 20));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(mapped[99999]), 0x5Au);
    EXPECT_EQ(std::realloc(mapped, 0), nullptr) << "realloc to 0 frees";
    EXPECT_NE(std::realloc(nullptr, 5), nullptr) << "realloc of nothing allocates";
    std::free(later);
}

TEST(Allocator, CallocClearsWhatItHandsOutAgain) {
    unsigned char* dirty = static_cast<unsigned char*>(std::malloc(5000));
    std::memset(dirty, 0xFF, 5000);
    std::free(dirty);
    unsigned char* cleared = static_cast<unsigned char*>(std::calloc(100, 50));
    EXPECT_EQ(cleared, dirty);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(cleared[i], 0) << i;
    std::free(cleared);
}

TEST(Allocator, AlignmentsAndRefusals) {
    for (size_t size : {1u, 7u, 24u, 100u, 300000u}) {
        void* block = std::malloc(size);
        EXPECT_TRUE(AlignedTo(block, alignof(std::max_align_t))) << size;
        std::free(block);
    }
    EXPECT_NE(std::malloc(0), nullptr);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* aligned = nullptr;
    ASSERT_EQ(posix_memalign(&aligned, 4096, 10), 0);
    EXPECT_TRUE(AlignedTo(aligned, 4096));
    std::free(aligned);
    ASSERT_EQ(posix_memalign(&aligned, size_t{1} << 20, 10), 0);
    EXPECT_TRUE(AlignedTo(aligned, size_t{1} << 20));
    std::free(aligned);
    EXPECT_TRUE(AlignedTo(std::aligned_alloc(256, 512), 256));
    EXPECT_TRUE(AlignedTo(memalign(48, 10), 64)) << "glibc takes the next power of two";
    EXPECT_TRUE(AlignedTo(valloc(10), page));
    void* whole = pvalloc(1);
    EXPECT_TRUE(AlignedTo(whole, page));
    EXPECT_GE(malloc_usable_size(whole), page);
    EXPECT_EQ(posix_memalign(&aligned, 24, 10), EINVAL);
    EXPECT_EQ(posix_memalign(&aligned, 2, 10), EINVAL);
    volatile size_t huge = SIZE_MAX - 8;  // past what the compiler lets a literal ask
    errno = 0;
    EXPECT_EQ(std::malloc(huge), nullptr);
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_EQ(std::calloc(huge / 2, 4), nullptr);
    EXPECT_EQ(posix_memalign(&aligned, 64, huge), ENOMEM);
}

// Threads that allocate and free at once each keep what they were given:
// no block is handed to two of them.
TEST(Allocator, SeveralThreadsAtOnceEachGetBlocksOfTheirOwn) {
    constexpr int Threads = 4, Rounds = 100000, Window = 16;
    std::atomic<int> damaged{0};
    auto work = [&damaged](unsigned char mark) {
        std::vector<unsigned char*> alive(Window, nullptr);
        std::vector<size_t> sizes(Window, 0);
        for (int i = 0; i < Rounds; ++i) {
            const int slot = (i * 7 + mark) % Window;
            if (alive[slot]) {
                for (size_t at = 0; at < sizes[slot]; ++at)
                    if (alive[slot][at] != mark) ++damaged;
                std::free(alive[slot]);
            }
            sizes[slot] = 1 + static_cast<size_t>((i * 31 + mark) % 200);
            alive[slot] = static_cast<unsigned char*>(std::malloc(sizes[slot]));
            std::memset(alive[slot], mark, sizes[slot]);
        }
        for (unsigned char* block : alive) std::free(block);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) threads.emplace_back(work, static_cast<unsigned char>(t + 1));
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(damaged.load(), 0);
}

TEST(Allocator, FreeKeepsErrno) {
    for (size_t size : {size_t{16}, size_t{2} << 20}) {
        void* block = std::malloc(size);
        errno = EAGAIN;
        std::free(block);
        EXPECT_EQ(errno, EAGAIN) << size;
    }
    errno = EAGAIN;
    std::free(nullptr);
    EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
