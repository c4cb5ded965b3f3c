/*
 * Turns a prepared session into a batch file and a configuration, starts DOSBox on them and
 * decodes what the run leaves behind. The host folder behind drive_ is the only channel in both
 * directions: Put and its relatives fill it, the batch file leaves RC.TXT and SCREEN.BIN there,
 * and ExitCode and ReadScreen parse those two. Everything the batch file calls, SCRDUMP.COM
 * included, must therefore be copied in before Run, and results are read after it.
 */
#include "tests/dosbox/dosbox_harness.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/programs.h"

namespace dosbox {

namespace fs = std::filesystem;

std::string FindDosbox() { return panelset::support::FindTool("dosbox"); }

std::string Screen::Text(int row) const { return Text(row, 1, Columns); }

// Row and column count from 1, and column + count - 1 may not exceed 80. The explicit length keeps
// zero bytes in the text instead of ending it there.
std::string Screen::Text(int row, int column, int count) const {
    return std::string(reinterpret_cast<const char*>(&Characters[row - 1][column - 1]), count);
}

std::string Screen::Picture() const {
    std::string picture;
    for (int row = 1; row <= Rows; ++row) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d|", row);
        picture += label;
        // Anything outside printable ASCII becomes #, so a box character such as 0xC9 shows up as
        // # and each row keeps its 80 cells.
        for (uint8_t c : Text(row)) picture += (c >= 32 && c < 127) ? static_cast<char>(c) : '#';
        picture += "|\n";
    }
    return picture;
}

Session::Session() {
    // Only the presence of the variable counts, so a value of 0 keeps the drive too.
    if (std::getenv("PANELSET_KEEP_DOSBOX")) drive_.Keep();
}

namespace {

// "WC\\NODEINFO.DAT" -> "WC/NODEINFO.DAT", below the drive's root.
std::string DriveRelative(const std::string& dosPath) {
    // The added backslash ends the last part, which would otherwise never reach path. Empty parts
    // are dropped, so leading and doubled backslashes vanish; a drive letter would stay as a
    // folder name, so callers leave it out.
    std::string path, part;
    for (char c : dosPath + "\\") {
        if (c != '\\') {
            part += c;
        } else if (!part.empty()) {
            path += (path.empty() ? "" : "/") + part;
            part.clear();
        }
    }
    return path;
}

}  // namespace

std::string Session::HostPath(const std::string& dosPath) const { return drive_.Path(DriveRelative(dosPath)); }

void Session::Put(const std::string& dosPath, const Bytes& bytes) { drive_.Write(DriveRelative(dosPath), bytes); }

void Session::PutText(const std::string& dosPath, const std::string& text) {
    Put(dosPath, Bytes(text.begin(), text.end()));
}

void Session::CopyIn(const std::string& hostFile, const std::string& dosPath) {
    Put(dosPath, panelset::fixtures::ReadWholeFile(hostFile));
}

Bytes Session::Get(const std::string& dosPath) const { return panelset::fixtures::ReadWholeFile(HostPath(dosPath)); }

bool Session::Exists(const std::string& dosPath) const { return fs::exists(HostPath(dosPath)); }

// DOSBox's shell creates the file of a redirection even when the IF before
// it is false, so the exit code is caught with jumps, not with a chain of
// redirected ECHOs.
std::string Session::BatchFile() const {
    // A clean screen, so that what the command leaves is all there is.
    std::string batch = "@ECHO OFF\r\nCLS\r\n";
    for (const auto& line : before_) batch += line + "\r\n";
    // The key is placed after the setup lines, so none of them can take it before the command
    // does.
    if (pressKey_) batch += "C:\\PUTKEY.COM\r\n";
    // A command that is itself a batch file needs CALL in front: without it DOS does not come back
    // here, and neither the exit code nor the screen is saved.
    batch += command_ + "\r\n";
    // IF ERRORLEVEL n is true for n and everything above, so the tests must run downwards. Exit
    // code 3 passes over 9 to 4 and jumps to RC3; counting upwards would send every code but 0 to
    // RC1.
    for (int level = 9; level >= 1; --level) {
        batch += "IF ERRORLEVEL " + std::to_string(level) + " GOTO RC" + std::to_string(level) + "\r\n";
    }
    batch += "ECHO 0 > C:\\RC.TXT\r\nGOTO DONE\r\n";
    for (int level = 1; level <= 9; ++level) {
        std::string shown = level == 9 ? "9+" : std::to_string(level);
        batch += ":RC" + std::to_string(level) + "\r\nECHO " + shown + " > C:\\RC.TXT\r\nGOTO DONE\r\n";
    }
    // The dump comes last, yet still shows the command's screen, because the ECHO lines before it
    // write to a file.
    batch += ":DONE\r\nC:\\SCRDUMP.COM\r\n";
    return batch;
}

// A 386, the least the program needs: DOSBox then refuses the instructions
// that later processors added.
bool Session::Run(int timeoutSeconds) {
    PutText("RUN.BAT", BatchFile());
    std::string config =
        "[sdl]\noutput=surface\n"
        "[dosbox]\nmachine=" +
        machine_ +
        "\nmemsize=4\n"
        "[cpu]\ncore=normal\ncputype=386\ncycles=max\n"
        "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n[sblaster]\nsbtype=none\n"
        "[midi]\nmpu401=none\nmididevice=none\n"
        "[dos]\nkeyboardlayout=none\n"
        "[autoexec]\nmount c \"" +
        Root() + "\"\nc:\ncall RUN.BAT\nexit\n";
    std::string configPath = Root() + "/dosbox.conf";
    // The temporary stream closes at the end of this statement, so the configuration is completely
    // on disk before DOSBox starts.
    std::ofstream(configPath) << config;

    const std::string logPath = Root() + "/dosbox.log";
    panelset::support::ProcessSpec childSpec;
    childSpec.Argv = {FindDosbox(), "-conf", configPath, "-exit"};
    // The dummy SDL drivers let DOSBox run on a machine without a display or sound device.
    childSpec.EnvChanges = {{"SDL_VIDEODRIVER", "dummy"},
                            {"SDL_AUDIODRIVER", "dummy"},
                            {"HOME", Root()}};  // DOSBox writes its own settings file there
    childSpec.StdoutPath = logPath;
    childSpec.StderrToStdout = true;
    const panelset::support::ProcessResult ran = panelset::support::RunProcess(childSpec,
                                                                               std::chrono::seconds(timeoutSeconds));
    seconds_ = ran.Seconds();
    if (ran.TimedOut) {
        failure_ = "DOSBox did not finish within " + std::to_string(timeoutSeconds) + " s";
        return false;
    }
    // This is the exit code of DOSBox itself. A DOS program that ends with 2 still makes Run
    // return true; its code is read from RC.TXT.
    if (ran.ExitCode != 0) {
        failure_ = "DOSBox failed; see " + logPath;
        return false;
    }
    return true;
}

int Session::ExitCode() const {
    Bytes text = Get("RC.TXT");
    // Only the first character counts: "3 " gives 3, and "9+" gives 9, which stands for 9 or more.
    if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
    return text[0] - '0';
}

Screen Session::ReadScreen() const {
    Screen screen{};
    Bytes dump = Get("SCREEN.BIN");
    // The dump holds two bytes for each cell, then two for the cursor: 25 rows take 25 * 80 * 2 +
    // 2 = 4002 bytes. The test for fewer than 2 bytes keeps the unsigned subtraction from
    // wrapping.
    const std::size_t rows = dump.size() < 2 ? 0 : (dump.size() - 2) / (Screen::Columns * 2);
    // The division rounds down, so the exact size is compared as well: 4003 bytes also give 25
    // rows but are refused. A refused dump returns a screen with Rows 0.
    if (rows < 1 || rows > Screen::MaximumRows || dump.size() != rows * Screen::Columns * 2 + 2) return screen;
    screen.Rows = static_cast<int>(rows);
    for (int row = 0; row < screen.Rows; ++row) {
        for (int column = 0; column < Screen::Columns; ++column) {
            // The character comes before its attribute: row 1, column 2, both from 0, are bytes
            // 164 and 165.
            screen.Characters[row][column] = dump[(row * Screen::Columns + column) * 2];
            screen.Attributes[row][column] = dump[(row * Screen::Columns + column) * 2 + 1];
        }
    }
    screen.CursorRow = dump[dump.size() - 2];
    screen.CursorColumn = dump[dump.size() - 1];
    return screen;
}

std::string Cp437(const std::string& utf8) {
    static const struct {
        const char* Utf8;
        char Byte;
    } boxes[] = {{"╔", '\xC9'}, {"╗", '\xBB'}, {"╚", '\xC8'}, {"╝", '\xBC'},
                 {"═", '\xCD'}, {"║", '\xBA'}, {"╠", '\xCC'}, {"╣", '\xB9'}};
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        bool matched = false;
        for (const auto& box : boxes) {
            std::string_view symbol(box.Utf8);
            // Compares the whole UTF-8 sequence at this position; a shorter rest of the string
            // simply does not match.
            if (utf8.compare(at, symbol.size(), symbol) == 0) {
                out += box.Byte;
                at += symbol.size();
                matched = true;
                break;
            }
        }
        // Bytes outside the table pass through unchanged, so strings already holding code page 437
        // bytes keep them, while other UTF-8 characters are not converted.
        if (!matched) out += utf8[at++];
    }
    return out;
}

}  // namespace dosbox
