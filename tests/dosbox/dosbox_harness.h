// Runs DOS programs in DOSBox on a drive C: laid out in a temporary folder,
// and reads back what they left: files, the exit code and the text screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/ci_mode.h"
#include "tests/support/scratch_dir.h"
#include "tools/bbs_fixtures.h"

namespace dosbox {

using panelset::fixtures::Bytes;

// The full path of the dosbox executable, or empty when it is not installed.
std::string FindDosbox();
using panelset::ci::RunningInCi;

struct Screen {
    static constexpr int MaximumRows = 50, Columns = 80;
    int Rows = 0;  // as many as the BIOS reported: 25, or 43 or 50
    uint8_t Characters[MaximumRows][Columns];
    uint8_t Attributes[MaximumRows][Columns];
    int CursorRow = 0, CursorColumn = 0;  // 1-based, as the BIOS left them

    // Row `row` (1-based) as code page 437 bytes, 80 of them.
    std::string Text(int row) const;
    // Row `row` from `column` for `count` cells.
    std::string Text(int row, int column, int count) const;
    uint8_t Attribute(int row, int column) const { return Attributes[row - 1][column - 1]; }
    // The whole screen, one line per row, for failure messages.
    std::string Picture() const;
};

// One DOS session: a fresh drive C:, a batch file, one DOSBox run.
class Session {
public:
    // PANELSET_KEEP_DOSBOX=1 keeps each drive after its test.
    Session();

    const std::string& Root() const { return drive_.Root(); }
    std::string HostPath(const std::string& dosPath) const;  // "WC\\NODEINFO.DAT" -> root/WC/NODEINFO.DAT
    void Put(const std::string& dosPath, const Bytes& bytes);
    void PutText(const std::string& dosPath, const std::string& text);
    void CopyIn(const std::string& hostFile, const std::string& dosPath);
    Bytes Get(const std::string& dosPath) const;
    bool Exists(const std::string& dosPath) const;

    // Lines of the batch file, run in order before the program under test.
    void Before(const std::string& line) { before_.push_back(line); }
    // The command under test; its exit code is caught into RC.TXT and the
    // screen copied into SCREEN.BIN right after it.
    void Command(const std::string& line) { command_ = line; }
    // Puts a key press into the keyboard buffer just before the command.
    void PressKeyFirst() { pressKey_ = true; }
    // The emulated video hardware: svga_s3 (the default), ega, cga, hercules.
    void Machine(const std::string& machine) { machine_ = machine; }

    // Runs DOSBox; false (with `Failure()`) when it did not finish in time.
    bool Run(int timeoutSeconds = 60);
    const std::string& Failure() const { return failure_; }
    double Seconds() const { return seconds_; }
    int ExitCode() const;       // -1 when it could not be read
    Screen ReadScreen() const;  // the screen right after the command

private:
    std::string BatchFile() const;
    panelset::support::ScratchDir drive_{"dosbox"};
    std::vector<std::string> before_;
    std::string command_;
    bool pressKey_ = false;
    std::string machine_ = "svga_s3";
    std::string failure_;
    double seconds_ = 0;
};

// Code page 437 from UTF-8, for the box characters in expected screens.
std::string Cp437(const std::string& utf8);

}  // namespace dosbox
