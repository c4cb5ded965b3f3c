// NODEINFO.DAT: fixed 241-byte records.  Record 0 carries the active-node
// bitmap; record n + 1 belongs to node n.  Only the fields below are
// PANELSET's; every other byte is the host's and goes back as it was read.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/node_record.h"

namespace panelset {

constexpr int16_t HighestNode = 250;  // nodes 0 to 250

// Record 0.
constexpr uint16_t ActiveNodeMapOffset = 6;
constexpr uint16_t ActiveNodeMapSize = 32;

// A node record.
constexpr uint16_t OperationOffset = 11;
constexpr uint16_t StatusOffset = 12;
constexpr uint16_t UserLengthOffset = 14;
constexpr uint16_t UserTextOffset = 15;
constexpr uint16_t FromLengthOffset = 40;
constexpr uint16_t FromTextOffset = 41;
constexpr uint16_t BaudOffset = 126;
constexpr uint8_t TextSlotSize = 25;
// The longest user and from texts written (the host shows no more of a
// from text), and the widths of the node list's columns for them.
constexpr uint8_t UserTextWidth = 25;
constexpr uint8_t FromTextWidth = 22;

// The one node operation under which a node keeps a user status.
constexpr uint8_t OnlineOperation = 3;

uint32_t RecordOffset(int16_t node);
uint16_t MapByteIndex(int16_t node);
uint8_t MapMask(int16_t node);

void DecodeNodeRecord(const RecordImage& record, NodeFields& fields);
// Each writes one field; a text is cut to its limit and its slot's bytes
// past the new text keep their old values.
void EncodeUser(RecordImage& record, std::string_view user);
void EncodeFrom(RecordImage& record, std::string_view from);
void EncodeBaud(RecordImage& record, uint16_t baud);
void EncodeOperation(RecordImage& record, uint8_t operation);
void EncodeStatus(RecordImage& record, uint8_t status);

}  // namespace panelset
