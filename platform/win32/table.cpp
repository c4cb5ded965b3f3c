#include "platform/win32/table.h"

#include "platform/host/device_trap.h"
#include "platform/host/dos_services.h"
#include "platform/host/node_file_area.h"
#include "platform/host/screen.h"
#include "platform/win32/backend.h"

// <windows.h> names its A/W pairs by macro; the table's entries are ours.
#undef CreateFile
#undef GetCurrentDirectory

namespace panelset::win32 {
namespace {

[[noreturn]] void ExitProcess(uint8_t code) { EndProcess(code, WriteFailureLine); }

}  // namespace

const PlatformOps Win32Platform = {
    .GetDosVersion = host::GetDosVersion,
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
    .InstallDeviceTrap = host::InstallDeviceTrap,
    .RemoveDeviceTrap = host::RemoveDeviceTrap,
    .PendingDeviceError = host::PendingDeviceError,
    .GetCommandTail = GetCommandTail,
    .ExitProcess = ExitProcess,
    .PutCell = host::PutCell,
    .ScrollUp = host::ScrollUp,
    .SetCursor = host::SetCursor,
    .QueryVideo = host::QueryVideo,
    .KeyPressed = KeyPressed,
    .PauseIsWatched = host::PauseIsWatched,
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
    .NodeFileArea = host::NodeFileArea,
};

}  // namespace panelset::win32
