#include "dos/location_service.h"

#include "dos/handle_service.h"
#include "platform/platform.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

FindArea ProbeArea;
FindArea SearchArea;

// Writes `value` and a NUL over the first bytes of `target`, keeping its length.
bool WriteDirectoryResult(std::string_view value, Text& target) {
    if (value.size() + 1 > target.Length) return false;
    for (size_t i = 0; i < value.size(); ++i) target.Bytes[i] = static_cast<uint8_t>(value[i]);
    target.Bytes[value.size()] = 0;
    return true;
}

// Offset of the value of PATH in the environment block, or -1.
int32_t FindPathValue() {
    static constexpr char Key[] = "PATH=";
    uint16_t offset = 0;
    while (offset < EnvironmentLimit) {
        if (Platform->EnvironmentByte(offset) == 0) return -1;  // the empty string ends the block
        uint16_t matched = 0;
        while (matched < 5 && Platform->EnvironmentByte(offset + matched) == static_cast<uint8_t>(Key[matched]))
            ++matched;
        if (matched == 5) return offset + 5;
        while (offset < EnvironmentLimit && Platform->EnvironmentByte(offset) != 0) ++offset;
        ++offset;
    }
    return -1;
}

// Tries one PATH entry; true when `name` is found there and the entry fits
// both the work area and the caller's text.
bool TryPathEntry(std::string_view entry, std::string_view name, uint16_t attributes, Text& directory) {
    char work[SearchWorkAreaSize];
    bool needsSeparator = entry.back() != '\\';
    size_t length = entry.size() + (needsSeparator ? 1 : 0) + name.size();
    if (length > sizeof work) return false;  // too long for the work area: skip it
    size_t at = 0;
    for (char c : entry) work[at++] = c;
    if (needsSeparator) work[at++] = '\\';
    for (char c : name) work[at++] = c;  // `name` carries its NUL
    InstallDeviceErrorTrap();            // a drive error on an earlier entry must not count against this one
    if (Failed(DosCallOutcome(Platform->FindFirst(work, attributes)))) return false;
    return WriteDirectoryResult(entry, directory);
}

}  // namespace

CurrentDirOutcome GetCurrentDir(uint16_t drive, Text& directory) {
    InstallDeviceErrorTrap();
    FileFailure failure = NoFailure;
    if (directory.Length > 0) {
        char found[64] = {};
        failure = DosCallOutcome(Platform->GetCurrentDirectory(static_cast<uint8_t>(drive), found));
        if (!Failed(failure)) {
            uint16_t length = 0;
            while (length < sizeof found - 1 && found[length] != 0) ++length;
            WriteDirectoryResult(std::string_view(found, length), directory);
        }
    }
    CurrentDirOutcome outcome{failure, static_cast<uint16_t>(Platform->GetCurrentDrive() + 1)};
    RemoveDeviceErrorTrap();
    return outcome;
}

// A drive that is not ready must not stop an unattended node with DOS's
// "Abort, Retry, Fail?": the probe runs under the trap and counts no match.
uint16_t ProbeFile(std::string_view name) {
    InstallDeviceErrorTrap();
    Platform->SetTransferArea(&ProbeArea);
    uint16_t count = 0;
    if (!Failed(DosCallOutcome(Platform->FindFirst(name.data(), ProbeAttributes)))) {
        count = 1;
        while (!Failed(DosCallOutcome(Platform->FindNext()))) ++count;
    }
    RemoveDeviceErrorTrap();
    return count;
}

FileFailure SearchDosPath(std::string_view name, uint16_t attributes, Text& directory) {
    InstallDeviceErrorTrap();
    FileFailure failure = Refused(DosFileNotFound);
    if (!name.empty() && name.size() <= SearchNameLimit) {
        Platform->SetTransferArea(&SearchArea);
        if (!Failed(DosCallOutcome(Platform->FindFirst(name.data(), attributes)))) {
            WriteDirectoryResult({}, directory);
            failure = NoFailure;
        } else if (int32_t value = FindPathValue(); value >= 0) {
            // Entries are tried in order; an empty one (two separators in a
            // row, or the end of the value) ends the walk.
            uint16_t offset = static_cast<uint16_t>(value);
            for (;;) {
                char entry[SearchWorkAreaSize + 1];
                uint16_t length = 0;
                bool tooLong = false;
                uint8_t c;
                // DOS keeps an environment within 32 KiB: nothing beyond it is read.
                while ((c = offset < EnvironmentLimit ? Platform->EnvironmentByte(offset) : 0) != 0 && c != ';') {
                    if (length < sizeof entry) entry[length++] = static_cast<char>(c);
                    else tooLong = true;
                    ++offset;
                }
                if (length == 0) break;
                if (!tooLong && TryPathEntry(std::string_view(entry, length), name, attributes, directory)) {
                    failure = NoFailure;
                    break;
                }
                if (c == 0) break;
                ++offset;  // past the ";"
            }
        }
    }
    RemoveDeviceErrorTrap();
    return failure;
}

}  // namespace panelset
