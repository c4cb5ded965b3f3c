/*
 * Translates the host's PATH entry by entry through the drive table and packs the result into a
 * DOS environment block, which EnvironmentByte builds on first use and then serves one byte at a
 * time.
 */
#include "platform/posix/environment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/posix/cp437.h"

namespace panelset::posix {
std::string DosPathFromHostPath(const DriveTable& drives, std::string_view hostPath) {
    std::string out;
    size_t at = 0;
    while (at <= hostPath.size()) {
        size_t end = hostPath.find(':', at);
        if (end == std::string_view::npos) end = hostPath.size();
        const std::string_view entry = hostPath.substr(at, end - at);
        at = end + 1;
        if (entry.empty() || entry[0] != '/') continue;
        auto dos = DosFormOfHostDirectory(drives, entry);
        // A ';' in a host name would split the DOS entry in two.
        if (!dos || dos->find(';') != std::string::npos) continue;
        // Tested against the output, not the entry's position, so skipped entries leave no stray
        // separator: "bin:/bin" gives just "C:\bin".
        if (!out.empty()) out += ';';
        out += *dos;
    }
    return out;
}

std::string MakeEnvironmentBlock(const DriveTable& drives, const char* hostPath) {
    std::string block;
    block += "COMSPEC=C:\\COMMAND.COM";
    // Appended as a character, since a string literal would end at the NUL and add nothing.
    block += '\0';
    if (hostPath) {
        block += "PATH=" + DosPathFromHostPath(drives, hostPath);
        block += '\0';
    }
    block += '\0';
    return block;
}

uint8_t EnvironmentByte(uint16_t offset) {
    static const std::string block = MakeEnvironmentBlock(HostDrives(), getenv("PATH"));
    // Offsets past the end read as 0, like the closing NULs.
    return offset < block.size() ? static_cast<uint8_t>(block[offset]) : 0;
}

}  // namespace panelset::posix
