// NODEINFO.DAT a record (or a part of one) at a time, under the retry rule: each file
// call is repeated until it succeeds, and the 101st failure in a row hands
// its ECode to the fatal path.  Shared by the update and the node list,
// and the keeper of the book of the record locks they hold.
#pragma once

#include <cstdint>

#include "dos/handle_service.h"

namespace panelset {

constexpr uint16_t RetryLimit = 100;  // failed attempts repeated before giving up

// Starts the retry count and the wait jitter of one run for a node.
void StartRecordAccess(int16_t nodeNumber = 0);
// Opens NODEINFO.DAT (State.NodeInfoPath) with this access code, deny-none
// where DOS shares files.
void OpenNodeInfo(uint8_t access);
// One whole-record transfer at `offset`; returns the count transferred.
// `fileStandsThere`: the file is known to stand at `offset` already, so the
// first attempt moves nothing.
uint16_t TransferRecord(TransferDirection direction, uint32_t offset, uint8_t* image, bool fileStandsThere = false);
// The same for `count` bytes from `offset`, a part of a record.
uint16_t TransferBytes(TransferDirection direction, uint32_t offset, uint8_t* bytes, uint16_t count,
                       bool fileStandsThere = false);
// NODEINFO.DAT's size; the file then stands at its start.
uint32_t MeasureNodeInfo();
// Locks one record; a file that cannot be locked at all is used unlocked.
// The record goes into the book before the first attempt, so that the
// release lets it go whatever became of the attempts: a platform can tell
// the end of the records' critical section by that unlock.
void LockRecord(uint32_t offset);
// The same for `length` bytes from `offset`, the whole file for instance.
void LockBytes(uint32_t offset, uint32_t length);
// Lets go of every record in the book, the last one asked for first; a
// refusal is of no consequence.  The end of each critical section, and
// Terminate's for a run cut short inside one.
void ReleaseHeldLocks();

// How the file call in hand fared: the calls made, the first included,
// and, once it was given up on, how long its refusals went on (else 0).
struct RetryFacts {
    uint16_t Attempts;
    uint32_t Hundredths;
};
RetryFacts RetriesOfCallInHand();

}  // namespace panelset
