/*
 * Joins the program to DOS through one constant table of function pointers. panelset_dos_main
 * stores the table's address in Platform before RunPanelset starts, so a call through Platform
 * reaches the functions of namespace dos. Two entries are local functions that do nothing, and
 * three are null.
 */
#include "platform/msdos/dos_platform.h"

namespace panelset {

namespace {

// PANELSET.COM says all it has to say on its screen and in PANELSET.ERR.
void ExplainFailure(const FailureFacts*) {}
// Empty rather than null, so that a call through the table needs no test first.
void ExplainErrorLog(const ErrorLogFacts*) {}

}  // namespace

// Designated initialisers must stand in the order in which PlatformOps declares its members. One
// left out still compiles and is null unless the struct gives it a default.
const PlatformOps DosPlatform = {
    .GetDosVersion = dos::GetDosVersion,
    .OpenFile = dos::OpenFile,
    .CreateFile = dos::CreateFile,
    .CreateNewFile = dos::CreateNewFile,
    .OpenForAppending = dos::OpenForAppending,
    .CloseFile = dos::CloseFile,
    .ReadFile = dos::ReadFile,
    .WriteFile = dos::WriteFile,
    .SeekFile = dos::SeekFile,
    .LockRegion = dos::LockRegion,
    .NamesOpenFile = dos::NamesOpenFile,
    .GetCurrentDrive = dos::GetCurrentDrive,
    .GetCurrentDirectory = dos::GetCurrentDirectory,
    .SetTransferArea = dos::SetTransferArea,
    .FindFirst = dos::FindFirst,
    .FindNext = dos::FindNext,
    .EnvironmentByte = dos::EnvironmentByte,
    .InstallDeviceTrap = dos::InstallDeviceTrap,
    .RemoveDeviceTrap = dos::RemoveDeviceTrap,
    .PendingDeviceError = dos::PendingDeviceError,
    .GetCommandTail = dos::GetCommandTail,
    .ExitProcess = dos::ExitProcess,
    .PutCell = dos::PutCell,
    .ScrollUp = dos::ScrollUp,
    .SetCursor = dos::SetCursor,
    .QueryVideo = dos::QueryVideo,
    .KeyPressed = dos::KeyPressed,
    .PauseIsWatched = dos::PauseIsWatched,
    .Idle = dos::Idle,
    .GetTime = dos::GetTime,
    .GetDate = dos::GetDate,
    .WriteStandardOutput = dos::WriteStandardOutput,
    .FlushStandardOutput = dos::FlushStandardOutput,
    .ExplainFailure = ExplainFailure,
    .ExplainErrorLog = ExplainErrorLog,
    // DOS has only its command tail: PANELSET.COM keeps the DOS-style line.
    .GetArgument = nullptr,
    .HostText = nullptr,
    .NoteReplacedCharacters = nullptr,
};

}  // namespace panelset
