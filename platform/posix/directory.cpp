#include "platform/posix/directory.h"

#include <string>

#include "platform/platform.h"
#include "platform/posix/drives.h"

namespace panelset::posix {

uint8_t GetCurrentDrive() { return static_cast<uint8_t>(HostDrives().CurrentDrive); }

uint16_t GetCurrentDirectory(uint8_t drive, char* directory64) {
    const DriveTable& drives = HostDrives();
    const int index = drive == 0 ? drives.CurrentDrive : drive - 1;
    if (index >= DriveCount || drives.Roots[index].empty()) return DosInvalidDrive;
    // Other drives stand at their roots: the process has only one current
    // directory on this host.
    const std::string directory = index == drives.CurrentDrive ? DosCurrentDirectory(drives) : "";
    // DOS cannot name a directory deeper than 63 bytes; the caller's buffer
    // is left alone rather than given a directory that is not the current one.
    if (directory.size() > 63) return DosPathNotFound;
    directory.copy(directory64, directory.size());
    directory64[directory.size()] = '\0';
    return DosSuccess;
}

}  // namespace panelset::posix
