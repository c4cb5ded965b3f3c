// NODEINFO.DAT: fixed 241-byte records.  Record 0 carries the active-node
// bitmap; record n + 1 belongs to node n.  Only the fields below are
// PANELSET's; every other byte is the host's and goes back as it was read.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/text.h"

namespace panelset {

constexpr uint16_t RecordSize = 241;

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
constexpr uint8_t UserWriteLimit = 25;
constexpr uint8_t FromWriteLimit = 22;  // the host shows no more of it

using RecordImage = uint8_t[RecordSize];

struct NodeFields {
    Text User;
    Text From;
    uint16_t Baud;
    uint8_t Operation;
    uint8_t Status;
};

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

// Working state of one update, kept from the read to the write.
struct NodeFileWork {
    RecordImage Header;
    RecordImage Node;
    NodeFields Existing;   // as first read, for the EXISTING column
    NodeFields Current;    // as read again under the locks, where the request is decided
    int16_t StatusAsGiven;  // the request's status flag before any reading forced it
    int16_t StatusCodeAsGiven;
    bool HeaderChanged;
    bool LocksTaken;
    uint16_t RetryCount;
    uint32_t RetrySeed;
    // The node list's one record lock, while it is held.
    uint32_t ListLockOffset;
    bool ListLockHeld;
    uint32_t FirstRefusal;     // clock hundredths of the first refusal in a row
    uint32_t RetryHundredths;  // from the first refusal to the one given up on
};

}  // namespace panelset
