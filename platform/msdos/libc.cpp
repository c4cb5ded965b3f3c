// The few memory routines that the compiler calls on its own.  There is no C
// runtime in the DOS build, so they live here.  They are written as plain
// byte loops; the optimiser must not turn them back into calls to themselves
// (it recognises a copy, fill or length loop and would emit the call).
#include <cstddef>

#define PANELSET_PLAIN_LOOP __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" {

PANELSET_PLAIN_LOOP
void* memcpy(void* destination, const void* source, size_t count) {
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    while (count-- > 0) *to++ = *from++;
    return destination;
}

PANELSET_PLAIN_LOOP
void* memmove(void* destination, const void* source, size_t count) {
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    if (to < from) {
        while (count-- > 0) *to++ = *from++;
    } else {
        while (count-- > 0) to[count] = from[count];
    }
    return destination;
}

PANELSET_PLAIN_LOOP
void* memset(void* destination, int value, size_t count) {
    auto* to = static_cast<unsigned char*>(destination);
    while (count-- > 0) *to++ = static_cast<unsigned char>(value);
    return destination;
}

PANELSET_PLAIN_LOOP
int memcmp(const void* left, const void* right, size_t count) {
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    for (; count > 0; --count, ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
    }
    return 0;
}

PANELSET_PLAIN_LOOP
void* memchr(const void* area, int value, size_t count) {
    const auto* p = static_cast<const unsigned char*>(area);
    for (; count > 0; --count, ++p) {
        if (*p == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(p);
    }
    return nullptr;
}

// Needed where a string_view is made from a NUL-terminated text at run time.
PANELSET_PLAIN_LOOP
size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

}  // extern "C"
