// --where on Windows: where each file of a run is, and where its name came
// from, one line each on standard output as the node list is written.
#include <string>

#include "platform/native/settings_file.h"
#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

using native::SettingFrom;

// UTF-16 never needs more units than UTF-8 has bytes, so the byte count is room enough: a two-byte
// character becomes one unit, a four-byte one two. The resize cuts the rest, and empty or failed
// input gives an empty string.
std::wstring Wide(std::string_view utf8) {
    std::wstring wide(utf8.size(), L'\0');
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                          static_cast<int>(wide.size()));
    wide.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return wide;
}

std::string Shown(std::string_view utf8) { return WideToCp437(Wide(utf8)); }

std::string Whence(const native::Setting& setting, const char* option) {
    if (setting.From == SettingFrom::Option) return option;
    if (setting.From == SettingFrom::SettingsFile)
        return "line " + std::to_string(setting.Line) + " of " + Shown(Settings().File.Value.View());
    return "default";
}

std::string CurrentFolder() {
    wchar_t folder[native::HostPathCapacity];
    const DWORD length = GetCurrentDirectoryW(native::HostPathCapacity, folder);
    // For a buffer too small the call answers the size needed, which is not below the capacity;
    // that case and a failure (0) both show "?".
    return length > 0 && length < native::HostPathCapacity ? WideToCp437(std::wstring_view(folder, length)) : "?";
}

std::string SettingsLines() {
    const native::HostSettings& settings = Settings();
    std::string lines;
    if (settings.File.Given()) lines += "settings file: " + Shown(settings.File.Value.View()) + " (PANELSET_CONFIG)\n";
    else lines += "settings file: none (PANELSET_CONFIG names none)\n";
    // The current folder is asked of Windows and not taken from the setting, so it shows where the
    // run really is once SetUpHost has entered the BBS folder.
    lines += "BBS folder: " + CurrentFolder() + " (" +
             (settings.Bbs.Given() ? Whence(settings.Bbs, "--bbs")
                                   : std::string("none given: the folder panelset was started in")) +
             ")\n";
    lines += "drives: Windows' own\n";
    if (settings.Log.Given())
        lines += "log: " + Shown(settings.Log.Value.View()) + " (" + Whence(settings.Log, "--log") + ")\n";
    else lines += "log: " + CurrentFolder() + "\\PANELSET.ERR (default: PANELSET.ERR in the run's folder)\n";
    return lines;
}

// Every line, the last included, must end in '\n', because the search has no case for a missing
// one. For "a\nbc\n" it sends "a", then "bc", and stops at 5. WriteStandardOutput adds the line
// end itself.
uint16_t WriteLines(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const uint16_t outcome = WriteStandardOutput(reinterpret_cast<const uint8_t*>(text.data() + at),
                                                     static_cast<uint16_t>(end - at));
        if (outcome != 0) return outcome;
        at = end + 1;
    }
    // Lines for a file or a pipe are held in a buffer, so a write error may first show in this
    // flush.
    return FlushStandardOutput();
}

}  // namespace

// dosName goes out unconverted, unlike the UTF-8 settings that pass through Shown. An unknown item
// writes nothing and counts as success.
uint16_t TellWhere(uint8_t item, std::string_view dosName, bool alongPath) {
    const std::string name(dosName);
    switch (item) {
    case WhereSettings: return WriteLines(SettingsLines());
    case WhereMakewild:
        return WriteLines("MAKEWILD.DAT: " + name + " (" + (alongPath ? "found along PATH" : "in the run's folder") +
                          ")\n");
    case WhereNodeInfo: return WriteLines("NODEINFO.DAT: " + name + " (named by MAKEWILD.DAT)\n");
    default: return DosSuccess;
    }
}

}  // namespace panelset::win32
