#include "platform/posix/failure_naming.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native/charset.h"
#include "platform/native/device_trap.h"
#include "platform/native/failure_words.h"
#include "platform/native/kept_failure_line.h"
#include "platform/posix/cp437.h"
#include "platform/posix/environment.h"
#include "platform/posix/error_codes.h"
#include "platform/posix/files.h"
#include "platform/posix/control.h"
#include "platform/posix/settings.h"

namespace panelset::posix {
namespace {

std::string HostName(std::string_view dosName) {
    // The error log's entries go to a host file of their own when one is set.
    const char* log = ErrorLogInstead();
    if (log != nullptr && dosName == ErrorLogDosName) return log;
    return HostNameOf(HostDrives(), HostDirectoryView(), dosName);
}

// By the environment or by the settings file: either way C: is the
// sysop's folder, and no advice to map it is due.
bool DriveCMapped() {
    const char* value = getenv("PANELSET_DRIVE_C");
    return (value && *value) || Settings().Drives[DriveC].Given();
}

std::string DriveAdvice(std::string_view dosName) { return DriveAdviceFor(HostDrives(), DriveCMapped(), dosName); }

std::string CurrentDirectory() {
    const DriveTable& drives = HostDrives();
    std::string path = drives.Roots[drives.CurrentDrive];
    for (const std::string& name : drives.CurrentDirectory) path = JoinHostPath(path, name);
    return path;
}

std::string WorkingFolder() {
    std::string buffer(PATH_MAX + 1, '\0');
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    return NormaliseHostPath(buffer.c_str());
}

}  // namespace

std::string HostNameOf(const DriveTable& drives, const DirectoryView& view, std::string_view dosName) {
    const DosName parsed = ParseDosName(dosName);
    const int drive = parsed.Drive < 0 ? drives.CurrentDrive : parsed.Drive;
    if (drives.Roots[drive].empty()) return {};
    return WalkedPath(drives, WalkDosName(drives, view, parsed, parsed.Components.size(), true));
}

namespace {

// A host path as a shell takes it: quoted unless it is plain.
std::string ShellWord(const std::string& path) {
    const bool plain = std::all_of(path.begin(), path.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',';
    });
    if (plain) return path;
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The folder to map when the program runs in the very directory the DOS
// name lies in, as a sysop does in the BBS folder: the host's current
// directory ends in the name's directories (case-blind), and what comes
// before them stands for the drive's root.  "" when it does not.
std::string FolderHoldingCurrentDirectory(const DriveTable& drives, const DosName& parsed) {
    if (!parsed.FromRoot || parsed.Components.size() < 2) return {};
    const size_t depth = parsed.Components.size() - 1;  // the last is the file
    const std::vector<std::string>& below = drives.CurrentDirectory;
    if (below.size() < depth) return {};
    const size_t first = below.size() - depth;
    for (size_t i = 0; i < depth; ++i) {
        const std::string& component = parsed.Components[i];
        if (component.empty() || component == "." || component == "..") return {};
        if (FoldDosName(Utf8ToCp437(below[first + i])) != FoldDosName(component)) return {};
    }
    std::string folder = drives.Roots[drives.CurrentDrive].empty() ? "/" : drives.Roots[drives.CurrentDrive];
    for (size_t i = 0; i < first; ++i) folder = JoinHostPath(folder, below[i]);
    return folder;
}

}  // namespace

std::string DriveAdviceFor(const DriveTable& drives, bool cMapped, std::string_view dosName) {
    const DosName parsed = ParseDosName(dosName);
    const int drive = parsed.Drive < 0 ? drives.CurrentDrive : parsed.Drive;
    const char letter = static_cast<char>('A' + drive);
    const std::string folder = FolderHoldingCurrentDirectory(drives, parsed);
    // Advice in sh syntax, so that it can be pasted as it stands; a folder
    // not known is a word that sh takes as it is, explained after it.
    const std::string variable = std::string("PANELSET_DRIVE_") + letter;
    std::string how = "export " + variable + "=" +
                      (folder.empty() ? std::string("FOLDER, FOLDER being the folder that stands for ") + letter + ":\\"
                                      : ShellWord(folder));
    if (drives.Roots[drive].empty()) return std::string("drive ") + letter + ": is not mapped: " + how;
    if (drive == DriveC && !cMapped) return "drive C: is / unless mapped: " + how;
    return {};
}

// DOS names a directory in at most 63 characters below the root: one the
// program runs in that is deeper has no DOS name, and the search for
// MAKEWILD.DAT cannot start there.  Mapping the drive to the folder above
// it makes it one level below the root.
std::string DeepFolderIn(const DriveTable& drives, native::Charset charset) {
    constexpr size_t DosDirectoryMost = 63;
    const std::string dos = DosCurrentDirectory(drives);
    if (dos.size() <= DosDirectoryMost || drives.CurrentDirectory.empty()) return {};
    const char letter = static_cast<char>('A' + drives.CurrentDrive);
    std::string parent = drives.Roots[drives.CurrentDrive].empty() ? "/" : drives.Roots[drives.CurrentDrive];
    for (size_t i = 0; i + 1 < drives.CurrentDirectory.size(); ++i)
        parent = JoinHostPath(parent, drives.CurrentDirectory[i]);
    std::string last;
    for (char c : native::UpperCaseAscii(Utf8ToCp437(drives.CurrentDirectory.back())))
        native::AppendCp437In(last, static_cast<uint8_t>(c), charset);
    std::string here = drives.Roots[drives.CurrentDrive];
    for (const std::string& name : drives.CurrentDirectory) here = JoinHostPath(here, name);
    return native::HostTextIn("the folder " + here + " is too deep for a DOS name (" + std::to_string(dos.size()) +
                                  " characters below " + letter + ":\\, DOS allows " +
                                  std::to_string(DosDirectoryMost) +
                                  "); map the drive to the folder above it instead: export PANELSET_DRIVE_" + letter +
                                  "=" + ShellWord(parent),
                              charset) +
           " (this folder is then " + letter + ":\\" + last + ")";
}

std::string DeepFolder() { return DeepFolderIn(HostDrives(), LocaleCharset()); }

namespace {

// The name /etc/passwd gives a user, else "uid N": a static program cannot
// ask the C library's name services.
std::string UserName(uid_t uid) {
    const std::string number = std::to_string(uid);
    std::string passwd;
    const int descriptor = open("/etc/passwd", O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        char block[4096];
        ssize_t got;
        while ((got = read(descriptor, block, sizeof block)) > 0) passwd.append(block, static_cast<size_t>(got));
        close(descriptor);
    }
    size_t at = 0;
    while (at < passwd.size()) {
        size_t end = passwd.find('\n', at);
        if (end == std::string::npos) end = passwd.size();
        const std::string_view line = std::string_view(passwd).substr(at, end - at);
        at = end + 1;
        const size_t name = line.find(':');
        const size_t password = name == std::string_view::npos ? name : line.find(':', name + 1);
        if (password == std::string_view::npos) continue;
        if (line.substr(password + 1, number.size() + 1) == number + ":") return std::string(line.substr(0, name));
    }
    return "uid " + number;
}

std::string RunUser() { return UserName(geteuid()); }

std::string ModeText(mode_t mode) {
    std::string text;
    for (int shift = 6; shift >= 0; shift -= 3) {
        text += mode >> shift & 4 ? 'r' : '-';
        text += mode >> shift & 2 ? 'w' : '-';
        text += mode >> shift & 1 ? 'x' : '-';
    }
    return text;
}

std::string OwnerAndMode(std::string_view dosName) {
    const std::string path = HostName(dosName);
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) return {};
    return UserName(info.st_uid) + ", " + ModeText(info.st_mode);
}

std::string CurrentDriveNotAFolder() {
    const DriveTable& drives = HostDrives();
    const std::string& root = drives.Roots[drives.CurrentDrive];
    struct stat info {};
    if (root.empty() || stat(root.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    return std::string("PANELSET_DRIVE_") + static_cast<char>('A' + drives.CurrentDrive) + " names " + root +
           ", which is " + (S_ISREG(info.st_mode) ? "a file" : "no folder") +
           "; map the drive to the folder that stands for " + static_cast<char>('A' + drives.CurrentDrive) + ":\\";
}

native::HostNaming Naming() {
    // In the reader's character set, as the screen is.
    const native::Charset charset = LocaleCharset();
    native::HostNaming naming = {HostName, DriveAdvice,     CurrentDirectory, EnvironmentByte,
                                 charset,  RefusedNotAFile, DeepFolder};
    naming.WorkingFolder = WorkingFolder;
    naming.LogIsSymbolicLink = RefusedSymbolicLink;
    naming.RunUser = RunUser;
    naming.OwnerAndMode = OwnerAndMode;
    naming.CurrentDriveNotAFolder = CurrentDriveNotAFolder;
    return naming;
}

}  // namespace

void ExplainFailure(const FailureFacts* facts) {
    // From here the run is ending: a signal must not cost it its line.
    KeepRunThroughSignals();
    native::KeepFailureLine(*facts, Naming());
}

void ExplainErrorLog(const ErrorLogFacts* facts) {
    // A log of the user's own naming went where it was asked to.
    if (facts->Written && ErrorLogInstead() != nullptr) return;
    native::AddErrorLogSentence(*facts, Naming());
}

void NoteReplacedCharacters(std::string_view option, uint16_t count) {
    native::KeepReplacedCharactersNote(option, count);
}

void WriteFailureLine() {
    const std::string text = native::TakeKeptFailureText();
    if (text.empty()) return;
    IgnoreBrokenPipe();
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t done = write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (done <= 0) break;  // nobody to tell: the exit code still says it
        written += static_cast<size_t>(done);
    }
}

}  // namespace panelset::posix
