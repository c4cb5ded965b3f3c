// How the Linux program names things in its line on standard error for a
// run that ends without an update: DOS names turned into host names through
// the drive table, the user and a file's owner and mode.  The line is worded
// and kept by platform/native (kept_failure_line); this writes it out.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/drives.h"
#include "platform/posix/names.h"

namespace panelset::posix {

// Keeps the line for the end of the run (platform/native/kept_failure_line).
void ExplainFailure(const FailureFacts* facts);
// Adds to the kept line where the fatal path's PANELSET.ERR entry went.
void ExplainErrorLog(const ErrorLogFacts* facts);
// Keeps the note for the end of the run, before the failure line.
void NoteReplacedCharacters(std::string_view option, uint16_t count);
// Writes the kept notes and line, if any, on standard error.
void WriteFailureLine();

// The host path a DOS name stands for: as far as the names exist, the
// host's own spelling of each; past that, the rest as written.  "" when the
// name's drive is not mapped.
std::string HostNameOf(const DriveTable& drives, const DirectoryView& view, std::string_view dosName);

// How to map the drive of a DOS name when it is not mapped or is C: left at
// "/"; `cMapped` tells whether PANELSET_DRIVE_C is set.
std::string DriveAdviceFor(const DriveTable& drives, bool cMapped, std::string_view dosName);

}  // namespace panelset::posix
