// Texts of the host programs' own settings in buffers of a fixed size: the
// settings are read before anything else and must not depend on a heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace panelset::native {

template <size_t Capacity>
struct FixedText {
    char Bytes[Capacity + 1];  // room for a NUL, for the OS calls that want one
    size_t Length = 0;

    std::string_view View() const { return {Bytes, Length}; }
    const char* Terminated() {
        Bytes[Length] = '\0';
        return Bytes;
    }
    bool Empty() const { return Length == 0; }
    void Clear() { Length = 0; }
    // False, and the text as it was, when the whole of `text` does not fit.
    bool Append(std::string_view text) {
        if (text.size() > Capacity - Length) return false;
        // An empty view may hold no pointer at all, which memcpy may not get.
        if (!text.empty()) std::memcpy(Bytes + Length, text.data(), text.size());
        Length += text.size();
        return true;
    }
    bool Assign(std::string_view text) {
        Clear();
        return Append(text);
    }
    // A number in decimal, as a line number is shown.
    bool AppendNumber(uint32_t number) {
        char digits[10];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        char shown[10];
        for (size_t i = 0; i < count; ++i) shown[i] = digits[count - 1 - i];
        return Append({shown, count});
    }
};

// A host file or folder name as the host spells it (UTF-8 on Linux and in
// the settings files of both hosts).
constexpr size_t HostPathCapacity = 4096;
using HostPathText = FixedText<HostPathCapacity>;

// One line of words for the user: a refusal or a note.
using MessageText = FixedText<HostPathCapacity + 200>;

}  // namespace panelset::native
