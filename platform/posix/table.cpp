/*
 * Fills the one constant table of functions through which the program reaches its Linux host.
 * Entries lead either to this host's own functions or to the shared ones in native, and two go
 * through small wrappers defined here. The key wrapper joins signals, screen and keyboard into one
 * answer; the exit wrapper puts the closing steps in order and never returns. Settings code ends a
 * refused run through the same table, so that exit takes the same path.
 */
#include "platform/posix/table.h"

#include <unistd.h>

#include "platform/native/device_trap.h"
#include "platform/native/dos_answers.h"
#include "platform/native/node_file_area.h"
#include "platform/native/screen.h"
#include "platform/posix/clock.h"
#include "platform/posix/command_tail.h"
#include "platform/posix/environment.h"
#include "platform/posix/error_codes.h"
#include "platform/posix/failure_naming.h"
#include "platform/posix/files.h"
#include "platform/posix/help_paragraphs.h"
#include "platform/posix/find.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/locks.h"
#include "platform/posix/standard_output.h"
#include "platform/posix/control.h"
#include "platform/posix/directory.h"
#include "platform/posix/settings.h"
#include "platform/posix/watch.h"
#include "platform/posix/where.h"

namespace panelset::posix {
namespace {

// Only a run that is ending pauses: a signal meanwhile is the key.
bool KeyPressedNow() {
    KeepRunThroughSignals();
    native::ShowScreenForKey();
    // The signal is asked first: when one was noted, the answer is true and KeyPressed is not
    // called in that poll.
    return TakeNotedSignal() || KeyPressed();
}

// Lines held by WriteStandardOutput are not flushed here, so a caller that wants them out calls
// FlushStandardOutput first.
[[noreturn]] void ExitProcess(uint8_t code) {
    // Any code but 0 counts as a failed run: the 2 of a refused setting passes true.
    native::FinishScreen(code != 0);
    RestoreKeyboard();
    WriteFailureLine();
    // _exit runs no atexit handlers or static destructors and flushes no stdio buffers, so
    // whatever must happen at the end has to stand above it.
    _exit(code);
}

}  // namespace

// Designated initialisers must follow the order in which PlatformOps declares its members, and a
// pointer member left out without a default would be null. The extern declaration in table.h gives
// this const object external linkage.
const PlatformOps PosixPlatform = {
    .GetDosVersion = native::GetDosVersion,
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
    .InstallDeviceTrap = native::InstallDeviceTrap,
    .RemoveDeviceTrap = native::RemoveDeviceTrap,
    .PendingDeviceError = native::PendingDeviceError,
    .GetCommandTail = GetCommandTail,
    .ExitProcess = ExitProcess,
    .PutCell = native::PutCell,
    .ScrollUp = native::ScrollUp,
    .SetCursor = native::SetCursor,
    .QueryVideo = native::QueryVideo,
    .KeyPressed = KeyPressedNow,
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

}  // namespace panelset::posix
