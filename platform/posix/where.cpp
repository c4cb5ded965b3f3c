/*
 * Builds the lines that tell where a run's settings, folder, drives, log and data files are and
 * how each was chosen, then writes them to standard output. TellWhere picks the lines for one item
 * and hands the finished text to WriteOut, whose DOS error code becomes its own result. The line
 * builders read the settings and the drive table through Settings() and HostDrives(), and Whence
 * puts a setting's source into words for them.
 */
#include "platform/posix/where.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/control.h"
#include "platform/posix/cp437.h"
#include "platform/posix/drives.h"
#include "platform/posix/error_codes.h"
#include "platform/posix/failure_naming.h"
#include "platform/posix/names.h"
#include "platform/posix/settings.h"
#include "platform/posix/watch.h"

namespace panelset::posix {
namespace {

using native::SettingFrom;

std::string LineOf(const native::Setting& setting, const std::string& file) {
    return "line " + std::to_string(setting.Line) + " of " + file;
}

// Where a setting's value came from, in words.
std::string Whence(const native::Setting& setting, const std::string& option) {
    const native::HostSettings& settings = Settings();
    // The environment has no case of its own: SettingsFileLine and DriveLines name the variable
    // themselves.
    switch (setting.From) {
    case SettingFrom::Option: return option;
    case SettingFrom::SettingsFile: return LineOf(setting, std::string(settings.File.Value.View()));
    case SettingFrom::DosboxFile: return LineOf(setting, std::string(settings.Dosbox.Value.View()));
    default: return "default";
    }
}

std::string Folder() {
    char folder[native::HostPathCapacity];
    // getcwd gives null when the folder's path does not fit the buffer or the folder is gone; the
    // line then shows "?" instead of being dropped.
    return getcwd(folder, sizeof folder) ? folder : "?";
}

std::string SettingsFileLine() {
    const native::Setting& file = Settings().File;
    if (!file.Given()) return std::string("settings file: none (") + DefaultSettingsFile + " is not there)\n";
    const char* whence = file.From == SettingFrom::Environment ? "PANELSET_CONFIG" : "default";
    return "settings file: " + std::string(file.Value.View()) + " (" + whence + ")\n";
}

std::string BbsFolderLine() {
    const native::Setting& bbs = Settings().Bbs;
    // Both forms show the process's current directory, not the setting's text; the setting decides
    // only which source is named.
    if (!bbs.Given()) return "BBS folder: " + Folder() + " (none given: the folder panelset was started in)\n";
    return "BBS folder: " + Folder() + " (" + Whence(bbs, "--bbs") + ")\n";
}

std::string DriveLines() {
    const DriveTable& drives = HostDrives();
    std::string lines;
    for (int drive = 0; drive < DriveCount; ++drive) {
        if (drives.Roots[drive].empty()) continue;
        const char letter = static_cast<char>('A' + drive);
        const std::string variable = std::string("PANELSET_DRIVE_") + letter;
        // A variable that is set and not empty is named ahead of the settings; an empty one counts
        // as unset. Drive 2, for example, has the letter C and the variable PANELSET_DRIVE_C.
        const char* value = getenv(variable.c_str());
        const native::Setting& setting = Settings().Drives[drive];
        std::string whence = value && *value ? variable : setting.Given() ? Whence(setting, "") : "default";
        lines += std::string("drive ") + letter + ": " + drives.Roots[drive] + " (" + whence + ")\n";
    }
    const native::HostSettings& settings = Settings();
    for (int note = 0; note < settings.NoteCount; ++note)
        lines += "note: " + std::string(settings.Dosbox.Value.View()) + ", " +
                 std::string(settings.Notes[note].View()) + "\n";
    return lines;
}

std::string HostNameOfDos(std::string_view dosName) {
    const std::string host = HostNameOf(HostDrives(), HostDirectoryView(), dosName);
    return host.empty() ? "?" : host;
}

std::string LogLine() {
    const native::Setting& log = Settings().Log;
    // A log that was given is shown as it was written; only the default is a DOS name that must be
    // mapped to the host.
    if (log.Given()) return "log: " + std::string(log.Value.View()) + " (" + Whence(log, "--log") + ")\n";
    return "log: " + HostNameOfDos(ErrorLogDosName) + " (default: PANELSET.ERR in the run's folder)\n";
}

std::string FileLine(std::string_view label, std::string_view dosName, std::string_view whence) {
    return std::string(label) + ": " + HostNameOfDos(dosName) + " (" + Cp437ToUtf8(std::string(dosName)) + ", " +
           std::string(whence) + ")\n";
}

uint16_t WriteOut(const std::string& text) {
    // A reader that closes the pipe early should show up as a failed write below, not as a signal
    // that ends the process.
    IgnoreBrokenPipe();
    size_t written = 0;
    // write may take only part of the text, so the loop goes on from what was taken. An
    // interrupted call is simply repeated.
    while (written < text.size()) {
        const ssize_t done = write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return DosErrorFromErrno(errno);
        // Without this, a write that takes nothing would keep the loop running for ever.
        if (done == 0) return DosDiskFull;
        written += static_cast<size_t>(done);
    }
    return DosSuccess;
}

}  // namespace

uint16_t TellWhere(uint8_t item, std::string_view dosName, bool alongPath) {
    switch (item) {
    case WhereSettings: return WriteOut(SettingsFileLine() + BbsFolderLine() + DriveLines() + LogLine());
    case WhereMakewild:
        return WriteOut(FileLine("MAKEWILD.DAT", dosName, alongPath ? "found along PATH" : "in the run's folder"));
    case WhereNodeInfo:
        // The view need not end in a NUL, so a string is made of it; that temporary lives until
        // the whole expression is done.
        return WriteOut(FileLine("NODEINFO.DAT", dosName, "named by MAKEWILD.DAT") +
                        "watch: " + WatchMethodOf(std::string(dosName).c_str()) + "\n");
    default: return DosSuccess;
    }
}

}  // namespace panelset::posix
