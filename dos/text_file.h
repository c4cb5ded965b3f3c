// Sequential text files over DOS handles: the response file read line by
// line and the error log appended.  Their failures are trapped failures with
// the numbers of state/failure.h, like any other text-file operation.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/text.h"

namespace panelset {

enum TextFileSlot : uint8_t { ResponseFileSlot = 0, ErrorLogSlot = 1, TextFileSlotCount = 2 };

void OpenTextForReading(TextFileSlot slot, std::string_view name);
// True when no further line can be read: the end of the file or a Ctrl-Z.
bool TextAtEnd(TextFileSlot slot);
// The next piece of the current line, without its CR LF (or lone LF): at
// most a text's capacity.  True when the piece ends the line; a longer line
// is read on by further calls.
bool ReadLinePiece(TextFileSlot slot, Text& piece);

// Opens for appending (and for reading its end back), creating the file
// when it does not exist.
void OpenTextForAppending(TextFileSlot slot, std::string_view name);
// Takes the lock that every PANELSET run holds while it looks at how the
// log ends and appends its entry; WriteTextEntry lets it go.  Waits a
// little for another run's entry; goes on unlocked where it cannot be had.
void LockTextEntries(TextFileSlot slot);
// Whether the file open for appending is empty or ends in CR LF; false for
// a file whose last line was cut short.  A file that cannot be read back
// counts as ending well.
bool TextEndsWithLineEnd(TextFileSlot slot);
// Writes a whole entry of lines (each ended by CR LF) at the end of the
// file in one piece, so that entries that other programs append at the
// same moment never split or interleave with it.
void WriteTextEntry(TextFileSlot slot, const uint8_t* bytes, uint16_t length);

void CloseTextFile(TextFileSlot slot);
void CloseAllTextFiles();

// The trapped failure number for a DOS error code or device error.
int16_t FailureForDosError(uint16_t dosError, uint8_t deviceError);

}  // namespace panelset
