// The Linux program's allocator, in place of glibc's in the static link.
//
// glibc's own allocator sets itself up on the first call: it asks the
// kernel for a random key and grows the heap, before main, in every run of
// a program that lasts a few milliseconds.  This one makes no call for what
// a run needs: small blocks come from a static block in .bss that the loader
// maps with the program.
//
// It is a whole allocator all the same, so that a long run stays flat:
// - each request takes a chunk of one of the power-of-two classes (32 bytes
//   to 256 KiB, header included); a freed chunk goes on its class's list and
//   is handed out again, whatever was allocated after it;
// - past the static block, room for chunks comes in mapped pieces of 1 MiB;
// - a request too large for a class is mapped on its own and unmapped when
//   freed.
// glibc's rules for a replacement are kept: every function of the malloc
// family is defined here (a static link otherwise pulls in glibc's own as
// well), each behaves as glibc documents it (realloc to 0 frees, free keeps
// errno, the alignment functions refuse as glibc does), and a lock makes
// them safe to call from several threads.
//
// Linked into the program alone, not into a sanitized build, whose runtime
// brings its own allocator.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/single_threaded.h>
#include <unistd.h>

#include "state/large_data.h"

namespace {

constexpr size_t Alignment = alignof(std::max_align_t);
constexpr size_t SmallestChunk = 32;
constexpr int ClassCount = 14;  // 32 bytes to 256 KiB
constexpr size_t LargestChunk = SmallestChunk << (ClassCount - 1);
constexpr size_t PieceSize = size_t{1} << 20;
// Past this no chunk could hold a request, and the sums below would overflow.
constexpr size_t LargestRequest = PTRDIFF_MAX / 2;

// Right before each block handed out: the chunk that holds it.  A length up
// to LargestChunk is a class chunk; a longer one is a mapping of its own.
struct Header {
    unsigned char* Chunk;
    size_t Length;
};
static_assert(sizeof(Header) == Alignment);

// A freed class chunk, linked through its first bytes.
struct FreeChunk {
    FreeChunk* Next;
};

PANELSET_LARGE_DATA("block") alignas(Alignment) unsigned char Block[PieceSize];

struct Allocator {
    unsigned char* Next = Block;  // the piece's room not yet carved into chunks
    unsigned char* End = Block + PieceSize;
    FreeChunk* Free[ClassCount] = {};
};

Allocator Heap;
bool Busy = false;

// No other thread touches the lists while one holds it.  While the process
// has one thread (glibc says so until a second one starts, and only this
// thread can start one) there is no other to keep out: the lock is skipped.
struct Held {
    const bool Locked = !__libc_single_threaded;
    Held() {
        if (Locked)
            while (__atomic_exchange_n(&Busy, true, __ATOMIC_ACQUIRE)) sched_yield();
    }
    ~Held() {
        if (Locked) __atomic_store_n(&Busy, false, __ATOMIC_RELEASE);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

size_t ChunkLength(int sizeClass) { return SmallestChunk << sizeClass; }

uintptr_t RoundUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~uintptr_t{alignment - 1}; }

bool PowerOfTwo(size_t value) { return value != 0 && (value & (value - 1)) == 0; }

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// The smallest class whose chunks hold `need` bytes; ClassCount for none.
int ClassFor(size_t need) {
    if (need <= SmallestChunk) return 0;
    const int sizeClass = std::bit_width(need - 1) - std::bit_width(SmallestChunk - 1);
    return std::min(sizeClass, ClassCount);
}

Header* HeaderOf(void* pointer) { return static_cast<Header*>(pointer) - 1; }

void Release(unsigned char* chunk, int sizeClass) {
    auto* entry = reinterpret_cast<FreeChunk*>(chunk);
    entry->Next = Heap.Free[sizeClass];
    Heap.Free[sizeClass] = entry;
}

// The rest of a piece that cannot hold the chunk wanted goes to the lists as
// the largest chunks it holds, so that no room is lost.
void ReleaseRestOfPiece() {
    for (int sizeClass = ClassCount - 1; sizeClass >= 0; --sizeClass) {
        while (static_cast<size_t>(Heap.End - Heap.Next) >= ChunkLength(sizeClass)) {
            Release(Heap.Next, sizeClass);
            Heap.Next += ChunkLength(sizeClass);
        }
    }
}

unsigned char* TakeChunk(int sizeClass) {
    if (FreeChunk* entry = Heap.Free[sizeClass]) {
        Heap.Free[sizeClass] = entry->Next;
        return reinterpret_cast<unsigned char*>(entry);
    }
    const size_t length = ChunkLength(sizeClass);
    if (static_cast<size_t>(Heap.End - Heap.Next) < length) {
        void* piece = mmap(nullptr, PieceSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (piece == MAP_FAILED) return nullptr;
        ReleaseRestOfPiece();
        Heap.Next = static_cast<unsigned char*>(piece);
        Heap.End = Heap.Next + PieceSize;
    }
    unsigned char* chunk = Heap.Next;
    Heap.Next += length;
    return chunk;
}

// A block of `size` bytes at a multiple of `alignment` (a power of two), or
// nullptr with errno ENOMEM.
void* Take(size_t size, size_t alignment) {
    alignment = std::max(alignment, Alignment);
    if (size > LargestRequest || alignment > LargestRequest) {
        errno = ENOMEM;
        return nullptr;
    }
    // The header and the block fit after the chunk's start wherever the
    // alignment puts the block.
    const size_t need = std::max(size, size_t{1}) + alignment;
    unsigned char* chunk = nullptr;
    size_t length = 0;
    if (const int sizeClass = ClassFor(need); sizeClass < ClassCount) {
        const Held held;
        chunk = TakeChunk(sizeClass);
        length = ChunkLength(sizeClass);
    } else {
        length = RoundUp(need, PageSize());
        void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping != MAP_FAILED) chunk = static_cast<unsigned char*>(mapping);
    }
    if (chunk == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    auto* block = reinterpret_cast<unsigned char*>(
        RoundUp(reinterpret_cast<uintptr_t>(chunk) + sizeof(Header), alignment));
    *HeaderOf(block) = {chunk, length};
    return block;
}

void Give(void* pointer) {
    if (pointer == nullptr) return;
    const Header header = *HeaderOf(pointer);
    if (header.Length > LargestChunk) {
        const int kept = errno;
        munmap(header.Chunk, header.Length);
        errno = kept;
        return;
    }
    const Held held;
    Release(header.Chunk, ClassFor(header.Length));
}

size_t UsableSize(void* pointer) {
    const Header* header = HeaderOf(pointer);
    return static_cast<size_t>(header->Chunk + header->Length - static_cast<unsigned char*>(pointer));
}

void* Resize(void* pointer, size_t size) {
    if (pointer == nullptr) return Take(size, Alignment);
    if (size == 0) {
        Give(pointer);
        return nullptr;
    }
    const size_t usable = UsableSize(pointer);
    if (size <= usable) return pointer;
    void* moved = Take(size, Alignment);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, pointer, usable);
    Give(pointer);
    return moved;
}

// memalign's and aligned_alloc's rule in glibc: an alignment that is no
// power of two is taken as the next one up.
void* TakeAligned(size_t alignment, size_t size) {
    if (alignment > LargestRequest) {
        errno = EINVAL;
        return nullptr;
    }
    while (!PowerOfTwo(alignment)) alignment = alignment == 0 ? 1 : (alignment | (alignment - 1)) + 1;
    return Take(size, alignment);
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

void* memalign(size_t alignment, size_t size) { return TakeAligned(alignment, size); }

void* aligned_alloc(size_t alignment, size_t size) { return TakeAligned(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    const int kept = errno;
    void* memory = Take(size, alignment);
    errno = kept;
    if (memory == nullptr) return ENOMEM;
    *result = memory;
    return 0;
}

void* valloc(size_t size) { return Take(size, PageSize()); }

void* pvalloc(size_t size) {
    const size_t page = PageSize();
    if (size > LargestRequest) {
        errno = ENOMEM;
        return nullptr;
    }
    return Take(RoundUp(std::max(size, size_t{1}), page), page);
}

size_t malloc_usable_size(void* pointer) { return pointer == nullptr ? 0 : UsableSize(pointer); }

}  // extern "C"
