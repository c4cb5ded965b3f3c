// The Linux program's memory: handed out in order from a static block.
//
// A run lasts a few milliseconds and gives back little of what it takes,
// so the C library's allocator would cost more than it saves: setting itself
// up asks the host for a random key and grows the heap three times, before
// main, in every run.  The block lies in .bss, which the loader maps with
// the program.  A freed or resized allocation is taken back in place only
// when it is the latest one; past the block, memory comes in mapped
// pieces.  Linked into the program alone, and not into a sanitized build,
// whose runtime brings its own allocator.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>

namespace {

constexpr size_t BlockSize = size_t{1} << 20;
constexpr size_t Alignment = alignof(std::max_align_t);

// Right before each allocation: its size, and where its space began.
struct alignas(std::max_align_t) Header {
    size_t Size;
    unsigned char* Start;
};

// Kept apart from the small data a run touches (x86-64's section for large
// data lies after all the others), so that those share fewer pages.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((section(".lbss.panelset_block")))
#endif
alignas(std::max_align_t) unsigned char Block[BlockSize];
unsigned char* Next = Block;
unsigned char* End = Block + BlockSize;
unsigned char* Latest = nullptr;  // the allocation that can grow or be taken back in place

Header* HeaderOf(void* pointer) { return static_cast<Header*>(pointer) - 1; }

uintptr_t RoundUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~uintptr_t{alignment - 1}; }

bool ValidAlignment(size_t alignment) { return alignment != 0 && (alignment & (alignment - 1)) == 0; }

// Room for `bytes` more from the host; false when it has none.
bool MapMore(size_t bytes) {
    const size_t length = std::max(BlockSize, bytes);
    void* piece = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (piece == MAP_FAILED) return false;
    Next = static_cast<unsigned char*>(piece);
    End = Next + length;
    Latest = nullptr;
    return true;
}

void* Take(size_t size, size_t alignment) {
    alignment = std::max(alignment, Alignment);
    // Past this no block could hold it, and the sums below would overflow.
    if (size > PTRDIFF_MAX / 2 || alignment > PTRDIFF_MAX / 2) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t rounded = RoundUp(size, Alignment);
    const size_t worst = sizeof(Header) + alignment + rounded;
    if (static_cast<size_t>(End - Next) < worst && !MapMore(worst)) {
        errno = ENOMEM;
        return nullptr;
    }
    const uintptr_t at = RoundUp(reinterpret_cast<uintptr_t>(Next) + sizeof(Header), alignment);
    auto* memory = reinterpret_cast<unsigned char*>(at);
    *HeaderOf(memory) = {size, Next};
    Next = memory + rounded;
    Latest = memory;
    return memory;
}

void Give(void* pointer) {
    if (pointer == nullptr || pointer != Latest) return;
    Next = HeaderOf(pointer)->Start;
    Latest = nullptr;
}

void* Resize(void* pointer, size_t size) {
    if (pointer == nullptr) return Take(size, Alignment);
    Header* header = HeaderOf(pointer);
    auto* memory = static_cast<unsigned char*>(pointer);
    if (pointer == Latest && size <= PTRDIFF_MAX / 2 && RoundUp(size, Alignment) <= static_cast<size_t>(End - memory)) {
        header->Size = size;
        Next = memory + RoundUp(size, Alignment);
        return pointer;
    }
    if (size <= header->Size) {
        header->Size = size;
        return pointer;
    }
    void* moved = Take(size, Alignment);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, pointer, header->Size);
    return moved;
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return Take(size, Alignment); }

void free(void* pointer) { Give(pointer); }

void* calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    void* memory = Take(count * size, Alignment);
    if (memory != nullptr) std::memset(memory, 0, count * size);
    return memory;
}

void* realloc(void* pointer, size_t size) { return Resize(pointer, size); }

void* memalign(size_t alignment, size_t size) {
    if (!ValidAlignment(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return Take(size, alignment);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (!ValidAlignment(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    void* memory = Take(size, alignment);
    if (memory == nullptr) return ENOMEM;
    *result = memory;
    return 0;
}

void* valloc(size_t size) { return Take(size, 4096); }

void* pvalloc(size_t size) { return Take(size > PTRDIFF_MAX / 2 ? size : RoundUp(size, 4096), 4096); }

size_t malloc_usable_size(void* pointer) { return pointer == nullptr ? 0 : HeaderOf(pointer)->Size; }

}  // extern "C"
