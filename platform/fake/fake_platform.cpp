// The fake's PlatformOps table, the machine reset, and whole runs of the
// program inside a test.
#include "platform/fake/fake_platform.h"

#include "platform/fake/fake_machine.h"
#include "state/program_state.h"

namespace panelset::fake {
namespace detail {

// Gathers the declared services into one PlatformOps table and runs the program against it. The
// services shown here work on the one Machine that M() hands out, so a test resets it, prepares it
// with the fake's setters, runs, and then reads what was recorded. RunWithFake resets the
// program's state but not the machine, so everything prepared beforehand is still there for the
// run. A run normally ends by exception, thrown by FakeExitProcess and turned into a return value
// here.
uint16_t FakeOpenFile(const char*, uint8_t, uint16_t*);
uint16_t FakeCreateFile(const char*, uint16_t*);
uint16_t FakeCreateNewFile(const char*, uint16_t*);
uint16_t FakeOpenForAppending(const char*, uint16_t*);
uint16_t FakeCloseFile(uint16_t);
uint16_t FakeReadFile(uint16_t, void*, uint16_t, uint16_t*);
uint16_t FakeWriteFile(uint16_t, const void*, uint16_t, uint16_t*);
uint16_t FakeSeekFile(uint16_t, uint8_t, int32_t, uint32_t*);
uint16_t FakeLockRegion(uint16_t, uint32_t, uint32_t, bool);
bool FakeNamesOpenFile(uint16_t, const char*);
uint8_t FakeGetCurrentDrive();
uint16_t FakeGetCurrentDirectory(uint8_t, char*);
void FakeSetTransferArea(FindArea*);
uint16_t FakeFindFirst(const char*, uint16_t);
uint16_t FakeFindNext();
void FakeGetDosVersion(uint8_t*, uint8_t*);
uint8_t FakeEnvironmentByte(uint16_t);
void FakeInstallDeviceTrap();
void FakeRemoveDeviceTrap();
uint8_t FakePendingDeviceError();
bool FakeGetArgument(uint32_t, uint32_t, uint8_t*, uint16_t, uint32_t*, uint16_t*);
std::string_view FakeHostText(uint8_t);
void FakeNoteReplacedCharacters(std::string_view, uint16_t);
uint16_t FakeGetCommandTail(uint8_t*, uint16_t);
[[noreturn]] void FakeExitProcess(uint8_t);
void FakePutCell(uint8_t, uint8_t, uint8_t, uint8_t);
void FakeScrollUp(uint8_t, uint8_t, uint8_t);
void FakeSetCursor(uint8_t, uint8_t);
void FakeQueryVideo(int16_t*, uint16_t*);
bool FakeKeyPressed();
bool FakePauseIsWatched();
void FakeIdle();
void FakeGetTime(ClockTime*);
void FakeGetDate(CalendarDate*);
uint16_t FakeWriteStandardOutput(const uint8_t*, uint16_t);
void FakeExplainFailure(const FailureFacts*);
void FakeExplainErrorLog(const ErrorLogFacts*);
uint8_t* FakeNodeFileArea(uint32_t size);
uint16_t FakeFlushStandardOutput();

// Built on first use, so it can be called at any point of static initialisation. The reference
// stays good across resets, because a reset assigns into the same object.
Machine& M() {
    static Machine machine;
    return machine;
}

int ClosesHoldingLocksEver = 0;

void ResetMachine() {
    // Containers inside the machine are emptied, so a pointer to an element, such as one output
    // line, does not survive this.
    M() = Machine{};
    // The subscript alone inserts a default Drive: ready, with an empty root and unlimited space.
    // CurrentDrive starts as 'C' and needs this entry.
    M().Drives['C'];
    // Must follow the assignment, which leaves Cells empty.
    ResetScreenCells();
}

namespace {

// Designated initialisers must keep the order in which PlatformOps declares its members. A null
// entry marks a service this table does not offer.
const PlatformOps Table = {
    .GetDosVersion = FakeGetDosVersion,
    .OpenFile = FakeOpenFile,
    .CreateFile = FakeCreateFile,
    .CreateNewFile = FakeCreateNewFile,
    .OpenForAppending = FakeOpenForAppending,
    .CloseFile = FakeCloseFile,
    .ReadFile = FakeReadFile,
    .WriteFile = FakeWriteFile,
    .SeekFile = FakeSeekFile,
    .LockRegion = FakeLockRegion,
    .NamesOpenFile = FakeNamesOpenFile,
    .GetCurrentDrive = FakeGetCurrentDrive,
    .GetCurrentDirectory = FakeGetCurrentDirectory,
    .SetTransferArea = FakeSetTransferArea,
    .FindFirst = FakeFindFirst,
    .FindNext = FakeFindNext,
    .EnvironmentByte = FakeEnvironmentByte,
    .InstallDeviceTrap = FakeInstallDeviceTrap,
    .RemoveDeviceTrap = FakeRemoveDeviceTrap,
    .PendingDeviceError = FakePendingDeviceError,
    .GetCommandTail = FakeGetCommandTail,
    .ExitProcess = FakeExitProcess,
    .PutCell = FakePutCell,
    .ScrollUp = FakeScrollUp,
    .SetCursor = FakeSetCursor,
    .QueryVideo = FakeQueryVideo,
    .KeyPressed = FakeKeyPressed,
    .PauseIsWatched = FakePauseIsWatched,
    .Idle = FakeIdle,
    .GetTime = FakeGetTime,
    .GetDate = FakeGetDate,
    .WriteStandardOutput = FakeWriteStandardOutput,
    .FlushStandardOutput = FakeFlushStandardOutput,
    .ExplainFailure = FakeExplainFailure,
    .ExplainErrorLog = FakeExplainErrorLog,
    // Like DOS, the fake has only its command tail.
    .GetArgument = nullptr,
    .HostText = nullptr,
    .NoteReplacedCharacters = nullptr,
    .OwnCommandLineChosen = nullptr,
    .SetUpHost = nullptr,
    .TellWhere = nullptr,
    .NodeFileArea = FakeNodeFileArea,
};

}  // namespace
}  // namespace detail

const PlatformOps* FakeOps() { return &detail::Table; }

const PlatformOps* FakeHostOps() {
    // The lambda works on a copy, once, so the fake's own table keeps its null entries and the
    // returned pointer stays valid.
    static const PlatformOps table = [] {
        PlatformOps ops = detail::Table;
        // This entry being set is what makes RunWithFake choose RunPanelsetOnHost.
        ops.GetArgument = detail::FakeGetArgument;
        ops.HostText = detail::FakeHostText;
        ops.NoteReplacedCharacters = detail::FakeNoteReplacedCharacters;
        // --where's lines are the host's own words; the fake writes none.
        ops.TellWhere = [](uint8_t, std::string_view, bool) -> uint16_t { return 0; };
        return ops;
    }();
    return &table;
}

void ResetFake() {
    // Comes first, because it also wipes the environment block that the next line fills.
    detail::ResetMachine();
    SetEnvironment({"COMSPEC=C:\\COMMAND.COM"});
    Platform = FakeOps();
}

int RunWithFake(const PlatformOps* table) {
    // The table stays in force after the run ends.
    Platform = table ? table : FakeOps();
    ResetProgramState();
    try {
        if (Platform->GetArgument != nullptr) RunPanelsetOnHost();
        else RunPanelset();
    } catch (const FakeExit& exit) {
        // FakeExitProcess takes an 8-bit code, so its 0 to 255 cannot be mistaken for the negative
        // results below.
        return exit.Code;
    } catch (const FakeRunaway&) {
        return -2;
    }
    return -1;
}

}  // namespace panelset::fake
