// The fake machine's state, shared by the files that implement its concerns.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_process.h"
#include "platform/platform.h"

namespace panelset::fake::detail {

struct FileData {
    std::string Bytes;
};

struct Entry {
    std::string Name;  // upper case, 8.3
    uint8_t Attributes = 0;
    std::shared_ptr<FileData> Data;                // files
    std::vector<std::unique_ptr<Entry>> Children;  // directories, in creation order
    bool IsDirectory() const { return (Attributes & AttrDirectory) != 0; }
};

struct Drive {
    Entry Root;
    std::vector<std::string> CurrentDirectory;  // components below the root
    bool NotReady = false;
    uint8_t NotReadyError = DeviceNotReady;
    int64_t FreeBytes = -1;  // unlimited
};

struct ByteRange {
    uint32_t Offset, Length;
    bool Overlaps(uint32_t offset, uint32_t length) const {
        uint64_t end = uint64_t(Offset) + Length, otherEnd = uint64_t(offset) + length;
        return Offset < otherEnd && offset < end;
    }
};

struct OpenFile {
    std::shared_ptr<FileData> Data;
    char DriveLetter;
    uint8_t Access;  // OpenAccess
    uint32_t Position = 0;
    std::vector<ByteRange> Locks;
};

struct Search {
    std::vector<std::pair<const Entry*, std::string>> Matches;  // entry and the name shown
    size_t Next = 0;
};

struct KeyEvent {
    uint64_t AvailableAt;  // clock hundredths, unwrapped
};

struct Machine {
    // disk
    std::map<char, Drive> Drives;
    char CurrentDrive = 'C';
    std::map<uint16_t, OpenFile> Handles;
    int MaxOpenFiles = 15;
    bool ShareLoaded = true;
    std::map<const FileData*, uint16_t> OpenRefusals;
    std::map<const FileData*, std::vector<ByteRange>> ForeignLocks;
    // Ranges a handle still held when it was closed.  DOS leaves what
    // happens to them undefined (SHARE may keep them locked); the fake keeps
    // them locked against every later handle and remembers the close.
    std::map<const FileData*, std::vector<ByteRange>> OrphanedLocks;
    FindArea* TransferArea = nullptr;
    FindArea DefaultTransferArea{};
    std::map<const FindArea*, Search> Searches;
    int OpenCalls = 0, CreateCalls = 0;
    // Memory for a whole NODEINFO.DAT at once, as the hosts have it; a
    // test of the DOS way withholds it.
    bool NodeFileAreaGiven = true;
    std::vector<uint8_t> NodeFileArea;
    std::vector<std::string> OpenedNames;
    std::vector<uint8_t> OpenModes;

    // critical errors
    bool TrapInstalled = false;
    int TrapInstalls = 0;
    uint8_t PendingDeviceError = 0;
    int UntrappedCriticalErrors = 0;
    bool DeviceErrorArmed = false;
    uint8_t ArmedDeviceError = 0;
    bool ArmedCallSucceeds = false;

    // process
    std::string CommandTail;
    std::vector<std::string> Arguments;  // the host's own command line, in code page 437
    std::vector<std::string> ReplacedCharacterNotes;
    std::string EnvironmentBlock;
    uint8_t DosMajor = 5, DosMinor = 0;
    int ExitCalls = 0;
    int LastExitCode = -1;
    std::vector<std::string> OutputLines;      // standard output, line by line, as delivered
    std::vector<std::string> HeldOutputLines;  // written, not yet flushed
    int OutputFlushes = 0;
    std::vector<Explanation> Explanations;
    std::vector<ErrorLogExplanation> ErrorLogExplanations;

    // screen
    int Rows = 25;
    std::vector<uint16_t> Cells;  // character | attribute << 8
    int CursorRow = 1, CursorColumn = 1;
    int16_t ReportedRows = 25;
    uint16_t ReportedFlags = VideoColour;
    int QueryVideoCalls = 0;
    int OffScreenWrites = 0, Column80Writes = 0, ScrollCalls = 0;

    // keyboard and clock
    std::deque<KeyEvent> Keys;
    bool PauseIsWatched = true;
    uint64_t Clock = 12 * 360000;  // hundredths, unwrapped; the day wraps when read
    uint32_t IdleStep = 5, SampleStep = 0;
    int IdleCalls = 0, ClockSamples = 0, KeyChecks = 0;
    uint32_t SampleBudget = 20'000'000;
    CalendarDate Date{1994, 6, 21};
};

Machine& M();
// Kept apart from the machine, so that a reset in the middle of a test
// cannot hide a close that held locks.
extern int ClosesHoldingLocksEver;
void ResetMachine();

// Shared by the disk services: a critical error raised by the call in
// progress.  Returns the DOS result the call must give.
uint16_t RaiseCriticalError(uint8_t deviceError);
// The armed device error, if any, for the call that is starting.  Returns
// true when the call must fail with the result put into `result`.
bool TakeArmedDeviceError(uint16_t* result);

void ResetScreenCells();

}  // namespace panelset::fake::detail
