// The node record codecs: any 241 bytes decode to fields within their
// limits; writing a field changes only that field's bytes, and decoding
// gives back what was written, cut to the field's limit.
//
// Input: 241 bytes of record (padded with zeros), then the text written as
// user and from, and the last two bytes as baud (operation and status take
// the first two of them).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "nodefile/node_layout.h"
#include "state/program_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace panelset::fuzz {
namespace {

bool SlotByte(int offset) {
    return offset == OperationOffset || offset == StatusOffset || offset == BaudOffset || offset == BaudOffset + 1 ||
           (offset >= UserLengthOffset && offset < UserTextOffset + TextSlotSize) ||
           (offset >= FromLengthOffset && offset < FromTextOffset + TextSlotSize);
}

void ExpectOnlyFieldsChanged(const RecordImage& before, const RecordImage& after) {
    for (int i = 0; i < RecordSize; ++i)
        if (!SlotByte(i)) Expect(before[i] == after[i], "a byte outside the fields changed");
}

void CheckDecode(const RecordImage& record) {
    NodeFields fields{};
    DecodeNodeRecord(record, fields);
    Expect(fields.User.Length <= TextSlotSize && fields.From.Length <= TextSlotSize, "decoded text past its slot");
    Expect(fields.User.View() ==
               std::string_view(reinterpret_cast<const char*>(record + UserTextOffset), fields.User.Length),
           "user text is not the slot's bytes");
    Expect(fields.Baud == (record[BaudOffset] | record[BaudOffset + 1] << 8), "baud is not the little-endian word");
    Expect(fields.Operation == record[OperationOffset] && fields.Status == record[StatusOffset], "codes changed");

    // Writing back what was decoded changes nothing but an over-long length byte.
    RecordImage copy;
    std::memcpy(copy, record, RecordSize);
    EncodeUser(copy, fields.User.View());
    EncodeBaud(copy, fields.Baud);
    EncodeOperation(copy, fields.Operation);
    EncodeStatus(copy, fields.Status);
    for (int i = 0; i < RecordSize; ++i)
        if (i != UserLengthOffset) Expect(copy[i] == record[i], "re-encoding the decoded fields changed a byte");
}

void CheckEncode(const RecordImage& record, std::string_view text, uint16_t baud) {
    RecordImage copy;
    std::memcpy(copy, record, RecordSize);
    EncodeUser(copy, text);
    EncodeFrom(copy, text);
    EncodeBaud(copy, baud);
    EncodeOperation(copy, static_cast<uint8_t>(baud));
    EncodeStatus(copy, static_cast<uint8_t>(baud >> 8));
    ExpectOnlyFieldsChanged(record, copy);
    NodeFields fields{};
    DecodeNodeRecord(copy, fields);
    Expect(fields.User.View() == text.substr(0, UserTextWidth), "user text not read back as written");
    Expect(fields.From.View() == text.substr(0, FromTextWidth), "from text not read back as written");
    Expect(fields.Baud == baud, "baud not read back as written");
    Expect(fields.Operation == static_cast<uint8_t>(baud) && fields.Status == static_cast<uint8_t>(baud >> 8),
           "codes not read back as written");
    size_t userEnd = UserTextOffset + text.substr(0, UserTextWidth).size();
    for (size_t i = userEnd; i < UserTextOffset + TextSlotSize; ++i)
        Expect(copy[i] == record[i], "the user slot past the new text changed");
}

}  // namespace
}  // namespace panelset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace panelset;
    RecordImage record{};
    if (size > 0) std::memcpy(record, data, size < RecordSize ? size : RecordSize);
    std::string_view rest;
    if (size > RecordSize) rest = std::string_view(reinterpret_cast<const char*>(data + RecordSize), size - RecordSize);
    uint16_t baud = rest.size() >= 2 ? static_cast<uint16_t>(uint8_t(rest[rest.size() - 2]) | uint8_t(rest.back()) << 8)
                                     : 0;
    std::string_view text = rest.size() >= 2 ? rest.substr(0, rest.size() - 2) : rest;
    if (text.size() > TextCapacity) text = text.substr(0, TextCapacity);

    fuzz::StartFreshRun();
    fuzz::CheckDecode(record);
    fuzz::CheckEncode(record, text, baud);
    return 0;
}
