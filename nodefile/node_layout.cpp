/*
 * Translates between a node record's raw bytes and its fields, and works out where a node's record
 * and its bit in the active map lie. Decoding fills all the fields at once, while each encoder
 * changes its own bytes in the caller's record, so an update has to start from the record as read.
 * Node numbers are not checked here.
 */
#include "nodefile/node_layout.h"

namespace panelset {

namespace {

void DecodeCounted(const RecordImage& record, uint16_t lengthOffset, Text& text) {
    uint8_t length = record[lengthOffset];
    // The length byte can say up to 255; the cap keeps the read inside the 25-byte slot.
    if (length > TextSlotSize) length = TextSlotSize;
    text.Assign(std::string_view(reinterpret_cast<const char*>(record + lengthOffset + 1), length));
}

void EncodeCounted(RecordImage& record, uint16_t lengthOffset, uint8_t limit, std::string_view text) {
    if (text.size() > limit) text = Head(text, limit);
    record[lengthOffset] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) record[lengthOffset + 1 + i] = static_cast<uint8_t>(text[i]);
}

}  // namespace

// Node 0 starts at 241, after record 0, and node 250 at 60491.
uint32_t RecordOffset(int16_t node) { return static_cast<uint32_t>(RecordSize) * static_cast<uint32_t>(node + 1); }
// Node 250 falls in byte 31, the map's last, under mask 4.
uint16_t MapByteIndex(int16_t node) { return static_cast<uint16_t>(node / 8); }
uint8_t MapMask(int16_t node) { return static_cast<uint8_t>(1u << (node % 8)); }

void DecodeNodeRecord(const RecordImage& record, NodeFields& fields) {
    DecodeCounted(record, UserLengthOffset, fields.User);
    DecodeCounted(record, FromLengthOffset, fields.From);
    // Low byte first: 0x00 then 0xE1 gives 0xE100, or 57600.
    fields.Baud = static_cast<uint16_t>(record[BaudOffset] | (record[BaudOffset + 1] << 8));
    fields.Operation = record[OperationOffset];
    fields.Status = record[StatusOffset];
}

void EncodeUser(RecordImage& record, std::string_view user) {
    EncodeCounted(record, UserLengthOffset, UserTextWidth, user);
}
void EncodeFrom(RecordImage& record, std::string_view from) {
    EncodeCounted(record, FromLengthOffset, FromTextWidth, from);
}

void EncodeBaud(RecordImage& record, uint16_t baud) {
    record[BaudOffset] = static_cast<uint8_t>(baud & 0xFF);
    record[BaudOffset + 1] = static_cast<uint8_t>(baud >> 8);
}

void EncodeOperation(RecordImage& record, uint8_t operation) { record[OperationOffset] = operation; }
void EncodeStatus(RecordImage& record, uint8_t status) { record[StatusOffset] = status; }

}  // namespace panelset
