#include "platform/posix/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native/dosbox_mounts.h"
#include "platform/native/screen.h"
#include "platform/native/text_lines.h"
#include "platform/posix/command_tail.h"
#include "platform/posix/control.h"
#include "platform/posix/table.h"
#include "state/large_data.h"

namespace panelset::posix {
namespace {

using namespace std::string_view_literals;

// Value-initialised, so that it is all zero bytes: a default initialisation
// would be made at start-up, touching a page per setting.  A run of the
// DOS-style line never touches it: SetUp says whether anything was read.
PANELSET_LARGE_DATA("settings") native::HostSettings Read{};
bool SetUp = false;

// The exit code of a command line or a setting that cannot be used.
constexpr uint8_t ExitUnusableSetting = 2;

[[noreturn]] void Refuse(const native::MessageText& problem) {
    native::MessageText line;
    line.Assign("panelset: "sv);
    line.Append(problem.View());
    line.Append("\n"sv);
    IgnoreBrokenPipe();
    size_t written = 0;
    while (written < line.Length) {
        const ssize_t done = write(STDERR_FILENO, line.Bytes + written, line.Length - written);
        if (done <= 0) break;
        written += static_cast<size_t>(done);
    }
    PosixPlatform.ExitProcess(ExitUnusableSetting);
    for (;;) {
    }
}

[[noreturn]] void RefuseFile(std::string_view file, uint32_t line, std::string_view words, std::string_view more = {}) {
    native::MessageText problem;
    native::MessageText text;
    text.Assign(words);
    text.Append(more);
    native::NameFileLine(problem, file, line, text.View());
    Refuse(problem);
}

// Opens a settings file for reading; -1 with errno set.  A FIFO or a device
// in its place would make the run wait or read what is no file: refused.
int OpenSettingsFile(const char* name) {
    const int descriptor = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return -1;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

[[noreturn]] void RefuseUnreadable(std::string_view file, int error) {
    RefuseFile(file, 0, "cannot be read: "sv, error == EINVAL ? "it is no regular file"sv : strerror(error));
}

// Hands each line of the open file to `take`; the file is closed after.
template <typename Take>
void ReadLines(int descriptor, std::string_view file, Take&& take) {
    const bool read = native::ForEachTextLine(
        [&](char* buffer, size_t capacity) -> long {
            ssize_t got;
            do got = ::read(descriptor, buffer, capacity);
            while (got < 0 && errno == EINTR);
            return got;
        },
        take);
    const int error = errno;
    close(descriptor);
    if (!read) RefuseUnreadable(file, error);
}

void ReadSettingsFile(native::HostPathText& name) {
    const int descriptor = OpenSettingsFile(name.Terminated());
    if (descriptor < 0) {
        // No settings file of the host's own is no error: the program keeps
        // its defaults.  One that PANELSET_CONFIG names must be there.
        if (errno == ENOENT && Read.File.From == native::SettingFrom::Default) {
            Read.File = native::Setting{};
            return;
        }
        RefuseUnreadable(name.View(), errno);
    }
    ReadLines(descriptor, name.View(), [&](std::string_view line, uint32_t number, bool cut) {
        native::MessageText problem;
        if (cut) RefuseFile(name.View(), number, "the line is too long"sv);
        if (!native::ReadSettingsLine(line, number, native::SettingsHost::Linux, Read, problem))
            RefuseFile(name.View(), number, problem.View());
        return true;
    });
}

void ReadDosboxFile(native::HostPathText& name) {
    const int descriptor = OpenSettingsFile(name.Terminated());
    if (descriptor < 0) {
        const int error = errno;
        native::MessageText words;
        words.Assign("dosbox = "sv);
        words.Append(name.View());
        words.Append(": cannot be read: "sv);
        words.Append(error == EINVAL ? "it is no regular file"sv : strerror(error));
        RefuseFile(Read.File.Value.View(), Read.Dosbox.Line, words.View());
    }
    native::DosboxReading reading;
    const char* home = getenv("HOME");
    reading.Home = home ? home : "";
    ReadLines(descriptor, name.View(), [&](std::string_view line, uint32_t number, bool cut) {
        native::MessageText problem;
        if (cut && reading.InAutoexec) RefuseFile(name.View(), number, "the line is too long"sv);
        if (!cut && !native::ReadDosboxLine(line, number, reading, Read, problem))
            RefuseFile(name.View(), number, problem.View());
        return true;
    });
}

// Asked once: the streams do not change during a run.
bool TerminalWatches() {
    static const bool watches = isatty(STDOUT_FILENO) || isatty(STDERR_FILENO);
    return watches;
}

// A name given with an option of the host's own line, as the shell passed it.
void TakeOptionName(const HostNameArgument& given, native::Setting& setting) {
    const char* argument = given.Given ? HostArgument(given.Index) : nullptr;
    if (argument == nullptr || given.Offset > strlen(argument)) return;
    setting = native::Setting{};
    if (!setting.Value.Assign(argument + given.Offset)) {
        native::MessageText problem;
        problem.Assign("the name given is too long for the program"sv);
        Refuse(problem);
    }
    setting.From = native::SettingFrom::Option;
}

// The log's name from --log is the folder the program was started in's,
// as every name on a command line is, before --bbs moves the run.
void FromStartingFolder(native::Setting& log) {
    if (log.From != native::SettingFrom::Option || log.Value.View()[0] == '/') return;
    char folder[native::HostPathCapacity];
    if (getcwd(folder, sizeof folder) == nullptr) return;
    native::HostPathText whole;
    if (whole.Assign(folder) && whole.Append("/"sv) && whole.Append(log.Value.View())) log.Value = whole;
}

[[noreturn]] void RefuseFolder(std::string_view why) {
    native::MessageText words;
    if (Read.Bbs.From == native::SettingFrom::Option) {
        words.Assign("--bbs "sv);
        words.Append(Read.Bbs.Value.View());
        words.Append(": "sv);
        words.Append(why);
        Refuse(words);
    }
    words.Assign("bbs = "sv);
    words.Append(Read.Bbs.Value.View());
    words.Append(": "sv);
    words.Append(why);
    RefuseFile(Read.File.Value.View(), Read.Bbs.Line, words.View());
}

// The run goes on as if started in the BBS folder: MAKEWILD.DAT, the drive
// that holds it and PANELSET.ERR are looked for from there.
void EnterBbsFolder() {
    if (!Read.Bbs.Given()) return;
    const char* folder = Read.Bbs.Value.Terminated();
    struct stat status;
    if (stat(folder, &status) != 0) RefuseFolder(errno == ENOENT ? "there is no such folder"sv : strerror(errno));
    if (!S_ISDIR(status.st_mode)) RefuseFolder("it is no folder"sv);
    if (chdir(folder) != 0) RefuseFolder(strerror(errno));
}

}  // namespace

void OwnCommandLineChosen() { native::TellFailuresInOneLine(false, TerminalWatches()); }

void SetUpHost(const HostSetup* setup) {
    native::TellFailuresInOneLine(setup->Quiet, TerminalWatches());
    SetUp = true;
    const char* named = getenv("PANELSET_CONFIG");
    const bool fromEnvironment = named && *named;
    Read.File.From = fromEnvironment ? native::SettingFrom::Environment : native::SettingFrom::Default;
    if (!Read.File.Value.Assign(fromEnvironment ? named : DefaultSettingsFile))
        RefuseFile("PANELSET_CONFIG"sv, 0, "the name is too long for the program"sv);
    ReadSettingsFile(Read.File.Value);
    if (Read.Dosbox.Given()) ReadDosboxFile(Read.Dosbox.Value);
    TakeOptionName(setup->Bbs, Read.Bbs);
    TakeOptionName(setup->Log, Read.Log);
    FromStartingFolder(Read.Log);
    EnterBbsFolder();
}

const char* ErrorLogInstead() { return SetUp && Read.Log.Given() ? Read.Log.Value.Terminated() : nullptr; }

bool SettingsFileRead() { return SetUp && Read.File.Given(); }

const native::HostSettings& Settings() { return Read; }

}  // namespace panelset::posix
