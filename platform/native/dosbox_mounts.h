// The drive table of a DOSBox configuration: the "mount" lines of its
// [autoexec] section, so that the program writes the very files the BBS
// nodes running in DOSBox use.
//
//     [autoexec]
//     mount c /srv/bbs
//     mount d "/srv/with space" -t dir
//     mount e ~/doors
//
// Options of a mount ("-t dir", "-label X") are passed over; a mount of a
// CD-ROM and an "imgmount" of an image are no folder of this host and are
// skipped with a note; "mount -u X" lets go of X again.  A relative folder
// is refused: DOSBox takes it from the folder it was started in, which the
// program cannot know.  As in DOSBox, a drive already mounted keeps its
// first folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/native/settings_file.h"

namespace panelset::native {

struct DosboxReading {
    bool InAutoexec = false;
    std::string_view Home;  // what "~" stands for; empty when there is no home
};

// Reads line `number` of the DOSBox configuration into the drives and the
// notes of `settings`.  False with the reason in `problem` when the line is
// refused.
bool ReadDosboxLine(std::string_view line, uint32_t number, DosboxReading& reading, HostSettings& settings,
                    MessageText& problem);

}  // namespace panelset::native
