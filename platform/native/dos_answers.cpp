/*
 * Builds answers from fixed values and from what the caller passes in, without calling the OS or
 * keeping state. Results go into storage that the caller owns.
 */
#include "platform/native/dos_answers.h"

#include <algorithm>
#include <cstring>

namespace panelset::native {
namespace {

constexpr int TimeOffset = 22;
constexpr int DateOffset = 24;
constexpr size_t DosNameMost = 12;

// Least significant byte first, as the PC keeps numbers.
void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    // Writes 0x1234 as 34 12 whatever the host's own byte order.
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void GetDosVersion(uint8_t* major, uint8_t* minor) {
    *major = 5;
    *minor = 0;
}

void FillFindArea(FindArea& area, uint8_t attributes, uint16_t time, uint16_t date, uint32_t size,
                  std::string_view dosName) {
    // Clearing first keeps the tail of a longer earlier name from showing behind a shorter one.
    std::memset(area.Bytes, 0, sizeof area.Bytes);
    area.Bytes[FindArea::AttributeOffset] = attributes;
    PutLittleEndian(area.Bytes + TimeOffset, time, 2);
    PutLittleEndian(area.Bytes + DateOffset, date, 2);
    PutLittleEndian(area.Bytes + FindArea::SizeOffset, size, 4);
    const size_t length = std::min(dosName.size(), DosNameMost);
    std::memcpy(area.Bytes + FindArea::NameOffset, dosName.data(), length);
}

void AnswerArgument(std::string_view text, const std::vector<bool>& replacedAt, uint32_t from, uint8_t* buffer,
                    uint16_t capacity, uint32_t* length, uint16_t* replaced) {
    // A `from` past the end is pulled back to it, so length and copied count are both 0.
    const size_t start = std::min<size_t>(from, text.size());
    // Only the copy is bound by `capacity`; `length` counts all that is left. With 300 characters,
    // `from` 100 and `capacity` 128, 128 are copied and `length` is 200.
    const size_t copied = std::min<size_t>(text.size() - start, capacity);
    *length = static_cast<uint32_t>(std::min<size_t>(text.size() - start, UINT32_MAX));
    // A non-empty `replacedAt` must have a flag for each character of `text`, or these iterators
    // would run past its end.
    const auto lost = replacedAt.empty()
                          ? 0
                          : std::count(replacedAt.begin() + start, replacedAt.begin() + start + copied, true);
    *replaced = static_cast<uint16_t>(std::min<size_t>(static_cast<size_t>(lost), UINT16_MAX));
    if (copied > 0) std::memcpy(buffer, text.data() + start, copied);
}

}  // namespace panelset::native
