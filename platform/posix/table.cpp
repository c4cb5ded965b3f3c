#include "platform/posix/table.h"

#include <unistd.h>

#include "platform/host/device_trap.h"
#include "platform/host/dos_services.h"
#include "platform/host/node_file_area.h"
#include "platform/host/screen.h"
#include "platform/posix/clock.h"
#include "platform/posix/command_tail.h"
#include "platform/posix/environment.h"
#include "platform/posix/error_codes.h"
#include "platform/posix/failure_report.h"
#include "platform/posix/files.h"
#include "platform/posix/help_paragraphs.h"
#include "platform/posix/find.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/locks.h"
#include "platform/posix/standard_output.h"
#include "platform/posix/control.h"
#include "platform/posix/directory.h"

namespace panelset::posix {
namespace {

// Only a run that is ending pauses: a signal meanwhile is the key.
bool KeyPressedNow() {
    KeepRunThroughSignals();
    host::ShowScreenForKey();
    return TakeNotedSignal() || KeyPressed();
}

[[noreturn]] void ExitProcess(uint8_t code) {
    host::FinishScreen(code != 0);
    RestoreKeyboard();
    WriteFailureLine();
    _exit(code);
}

}  // namespace

const PlatformOps PosixPlatform = {
    .GetDosVersion = host::GetDosVersion,
    .OpenFile = OpenFile,
    .CreateFile = CreateFile,
    .CreateNewFile = CreateNewFile,
    .OpenForAppending = OpenForAppending,
    .CloseFile = CloseFile,
    .ReadFile = ReadFile,
    .WriteFile = WriteFile,
    .SeekFile = SeekFile,
    .LockRegion = LockRegion,
    .NamesOpenFile = NamesOpenFile,
    .GetCurrentDrive = GetCurrentDrive,
    .GetCurrentDirectory = GetCurrentDirectory,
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
    .KeyPressed = KeyPressedNow,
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

}  // namespace panelset::posix
