// The lines of a text file as a reader delivers its bytes, split in a
// buffer of a fixed size.  A line ends at LF; a CR before the LF and blanks
// at either end are the caller's to trim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace panelset::native {

// The longest line handed over whole; a longer one is handed over cut to
// this length, with `cut` set.
constexpr size_t LongestTextLine = 4096;

// `read(buffer, capacity)` gives the number of bytes read, 0 at the end, or
// a negative number when reading failed.  `take(line, number, cut)` gets
// each line, numbered from 1, and returns false to stop.  Returns false
// only when reading failed.
template <typename Read, typename Take>
bool ForEachTextLine(Read&& read, Take&& take) {
    char line[LongestTextLine];
    size_t length = 0;
    bool cut = false;
    uint32_t number = 0;
    char chunk[4096];
    for (;;) {
        const long got = read(chunk, sizeof chunk);
        if (got < 0) return false;
        if (got == 0) break;
        for (long at = 0; at < got; ++at) {
            const char c = chunk[at];
            if (c == '\n') {
                if (!take(std::string_view(line, length), ++number, cut)) return true;
                length = 0;
                cut = false;
            } else if (length < sizeof line) {
                line[length++] = c;
            } else {
                cut = true;
            }
        }
    }
    if (length > 0 || cut) take(std::string_view(line, length), ++number, cut);
    return true;
}

// Without blanks, tabs and a CR (of a file written with CR LF) at either end.
inline std::string_view TrimmedLine(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// ASCII letters compared without regard to case.
inline bool SameWordIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace panelset::native
