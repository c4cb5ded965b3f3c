// The host programs' settings: the BBS folder, the drive table and the
// error log, each with where it came from, and the reader of the settings
// file (/etc/panelset.conf, or the file PANELSET_CONFIG names):
//
//     # comment
//     bbs = /srv/bbs/WC
//     drive C = /srv/bbs
//     dosbox = /home/bbs/.dosbox/dosbox.conf
//     log = /var/log/panelset.err
//
// A line is blank, a comment (its first character that is not blank is
// "#") or "key = value".  Every value is an absolute host name; a key given
// twice, an unknown key or a line of another shape is refused with the
// file's name and the line's number.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/native/fixed_text.h"

namespace panelset::native {

enum class SettingFrom : uint8_t {
    Nowhere,       // not set
    Default,       // the host's own choice
    Option,        // the command line
    Environment,   // a variable of the environment
    SettingsFile,  // a line of the settings file
    DosboxFile,    // a mount line of the DOSBox configuration
};

// Where a setting came from stands before its text, so that asking whether
// it was given touches the page its text starts on, not the one after.
struct Setting {
    SettingFrom From = SettingFrom::Nowhere;
    uint32_t Line = 0;  // of the file it came from
    HostPathText Value;
    bool Given() const { return From != SettingFrom::Nowhere; }
};

constexpr int DriveLetterCount = 26;
constexpr int MostSettingNotes = 8;

// The settings file's rules differ in one way between the hosts: on
// Windows drive letters are real, so no drive table is read.
enum class SettingsHost : uint8_t { Linux, Windows };

struct HostSettings {
    Setting File;  // the settings file read; Nowhere when none was
    Setting Bbs;
    Setting Log;
    Setting Dosbox;
    Setting Drives[DriveLetterCount];  // A to Z
    // What was read but not used (a DOSBox image mount, ...), for --where.
    MessageText Notes[MostSettingNotes];
    int NoteCount = 0;
};

void AddSettingNote(HostSettings& settings, const MessageText& note);

// A name the host takes as it stands, wherever the program runs.
bool IsAbsoluteHostName(std::string_view name, SettingsHost host);

// Reads line `number` of the settings file into `settings`.  False with the
// reason in `problem` ("unknown key ..."; the caller puts the file's name
// and the line's number before it) when the line is refused.
bool ReadSettingsLine(std::string_view line, uint32_t number, SettingsHost host, HostSettings& settings,
                      MessageText& problem);

// "FILE:LINE: " before a problem, as compilers and most tools name a line.
void NameFileLine(MessageText& out, std::string_view file, uint32_t line, std::string_view problem);

}  // namespace panelset::native
