/*
 * Binds each operation that the core calls through the Platform pointer to the function that does
 * it on Windows. File, clock, key and output calls go to this backend, while the screen cells, the
 * device trap and the DOS version come from the shared native layer. main opens the screen and
 * points Platform here before it starts the program.
 */
#include "platform/win32/table.h"

#include "platform/native/device_trap.h"
#include "platform/native/dos_answers.h"
#include "platform/native/node_file_area.h"
#include "platform/native/screen.h"
#include "platform/win32/backend.h"

// <windows.h> names its A/W pairs by macro; the table's entries are ours.
#undef CreateFile
#undef GetCurrentDirectory

namespace panelset::win32 {
namespace {

// Inside this namespace the name hides Windows' own ExitProcess, so the table gets this one. It
// passes WriteFailureLine on to EndProcess, which takes the exit code with it.
[[noreturn]] void ExitProcess(uint8_t code) { EndProcess(code, WriteFailureLine); }

}  // namespace

// Designated initialisers must stand in the order in which PlatformOps declares its members. An
// entry left out would still compile and, unless the member has a default, be a null pointer. The
// extern declaration in table.h gives this const object external linkage.
const PlatformOps Win32Platform = {
    .GetDosVersion = native::GetDosVersion,
    .OpenFile = DosOpenFile,
    .CreateFile = DosCreateFile,
    .CreateNewFile = DosCreateNewFile,
    .OpenForAppending = DosOpenForAppending,
    .CloseFile = DosCloseFile,
    .ReadFile = DosReadFile,
    .WriteFile = DosWriteFile,
    .SeekFile = DosSeekFile,
    .LockRegion = LockRegion,
    .NamesOpenFile = DosNamesOpenFile,
    .GetCurrentDrive = DosCurrentDrive,
    .GetCurrentDirectory = DosCurrentDirectory,
    .SetTransferArea = SetTransferArea,
    .FindFirst = FindFirst,
    .FindNext = FindNext,
    .EnvironmentByte = EnvironmentByte,
    .InstallDeviceTrap = native::InstallDeviceTrap,
    .RemoveDeviceTrap = native::RemoveDeviceTrap,
    .PendingDeviceError = native::PendingDeviceError,
    .GetCommandTail = GetCommandTail,
    .ExitProcess = ExitProcess,
    .PutCell = native::PutCell,
    .ScrollUp = native::ScrollUp,
    .SetCursor = native::SetCursor,
    .QueryVideo = native::QueryVideo,
    .KeyPressed = KeyPressed,
    .PauseIsWatched = native::PauseIsWatched,
    .Idle = Idle,
    .GetTime = GetTime,
    .GetDate = GetDate,
    .WriteStandardOutput = WriteStandardOutput,
    .FlushStandardOutput = FlushStandardOutput,
    .ExplainFailure = ExplainFailure,
    .ExplainErrorLog = ExplainErrorLog,
    .GetArgument = GetArgument,
    .HostText = HelpParagraph,
    .NoteReplacedCharacters = NoteReplacedCharacters,
    .OwnCommandLineChosen = OwnCommandLineChosen,
    .SetUpHost = SetUpHost,
    .TellWhere = TellWhere,
    .NodeFileArea = native::NodeFileArea,
    .WriteStandardOutputPiece = WriteStandardOutputPiece,
    .GetUniversalTime = GetUniversalTime,
    .WatchFile = WatchFile,
    .AwaitChange = AwaitChange,
};

}  // namespace panelset::win32
