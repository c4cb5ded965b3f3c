#include "platform/posix/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native/dosbox_mounts.h"
#include "platform/native/text_lines.h"
#include "platform/posix/control.h"
#include "platform/posix/table.h"

namespace panelset::posix {
namespace {

using namespace std::string_view_literals;

// Value-initialised, so that it is all zero bytes in .bss: a default
// initialisation would be made at start-up, touching a page per setting.
native::HostSettings Read{};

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

}  // namespace

void SetUpHost(const HostSetup*) {
    const char* named = getenv("PANELSET_CONFIG");
    const bool fromEnvironment = named && *named;
    Read.File.From = fromEnvironment ? native::SettingFrom::Environment : native::SettingFrom::Default;
    if (!Read.File.Value.Assign(fromEnvironment ? named : DefaultSettingsFile))
        RefuseFile("PANELSET_CONFIG"sv, 0, "the name is too long for the program"sv);
    ReadSettingsFile(Read.File.Value);
    if (Read.Dosbox.Given()) ReadDosboxFile(Read.Dosbox.Value);
}

const native::HostSettings& Settings() { return Read; }

}  // namespace panelset::posix
