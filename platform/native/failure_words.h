// The one line of plain words that the host programs write on standard
// error when a run ends without an update.  The wording is shared; each
// backend says how its host names what DOS names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native/charset.h"
#include "platform/platform.h"

namespace panelset::native {

struct HostNaming {
    // The host's name (UTF-8) for a DOS name (code page 437), "" when it
    // stands for nothing on this host.
    std::string (*HostName)(std::string_view dosName);
    // How to make the drive of a DOS name stand for the right place, "" when
    // there is nothing to say.
    std::string (*DriveAdvice)(std::string_view dosName);
    // The current directory in host form: where the search for a file
    // begins.
    std::string (*CurrentDirectory)();
    // Byte `offset` of the DOS environment block, as the program sees it.
    uint8_t (*EnvironmentByte)(uint16_t offset);
    // The reader's character set, in which DOS names and texts are shown.
    Charset DosCharset;
    // What the name of the last open that was refused for it stands for
    // when that is no file ("a FIFO (named pipe)"); "" otherwise.  Null
    // where a host never refuses an open for it.
    std::string_view (*NotAFile)() = nullptr;
    // Why the current directory has no DOS name and what to map instead, in
    // the reader's set, "" when it has one.  Null where a host never says so.
    std::string (*DeepFolder)() = nullptr;
    // The host directory the program was started in, which the current
    // directory stands for only when it lies on a mapped drive.  Null where
    // the two are always one (Windows).
    std::string (*WorkingFolder)() = nullptr;
    // Whether the error log was refused because its name is a symbolic
    // link, which the log is never written through.
    bool (*LogIsSymbolicLink)() = nullptr;
    // For access denied: the user the run is under ("alice"), and the
    // owner and mode of the file a DOS name stands for ("root, rw-r--r--",
    // "" when they cannot be told), in UTF-8.  Null where a host has no
    // such words (Windows: no mode).
    std::string (*RunUser)() = nullptr;
    std::string (*OwnerAndMode)(std::string_view dosName) = nullptr;
    // Why the current drive cannot be searched when it stands for a file
    // ("PANELSET_DRIVE_C names /srv/bbs.img, a file, not a folder"), ""
    // when it is a folder.  Null where a drive is always a folder.
    std::string (*CurrentDriveNotAFolder)() = nullptr;
};

// "panelset: ..." without a line end; host names as the host spells them.
std::string FailureLine(const FailureFacts& facts, const HostNaming& naming);

// What the failure line adds about PANELSET.ERR, "; ..." or "": that the
// entry could not be written and why, or where it went when that is not
// the working folder.
std::string ErrorLogSentence(const ErrorLogFacts& facts, const HostNaming& naming);

// "panelset: ..." for a text of the host's command line that lost
// characters to code page 437.
std::string ReplacedCharactersLine(std::string_view option, uint16_t count);

// The entries of the DOS PATH as a search walks them: up to the first empty
// one, which ends the walk.
std::vector<std::string> DosPathEntries(uint8_t (*environmentByte)(uint16_t offset));

}  // namespace panelset::native
