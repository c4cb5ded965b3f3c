#include "platform/win32/table.h"

#include "platform/host/help_text.h"
#include "platform/win32/backend.h"

namespace panelset::win32 {
namespace {

void GetDosVersion(uint8_t* major, uint8_t* minor) {
    *major = 5;
    *minor = 0;
}

[[noreturn]] void ExitProcess(uint8_t code) { EndProcess(code, WriteFailureLine); }

}  // namespace

const PlatformOps Win32Platform = {
    GetDosVersion,
    DosOpenFile,
    DosCreateFile,
    DosCloseFile,
    DosReadFile,
    DosWriteFile,
    DosSeekFile,
    LockRegion,
    DosCurrentDrive,
    DosCurrentDirectory,
    SetTransferArea,
    FindFirst,
    FindNext,
    EnvironmentByte,
    InstallDeviceTrap,
    RemoveDeviceTrap,
    PendingDeviceError,
    GetCommandTail,
    ExitProcess,
    PutCell,
    ScrollUp,
    SetCursor,
    QueryVideo,
    KeyPressed,
    PauseIsWatched,
    Idle,
    GetTime,
    GetDate,
    WriteStandardOutput,
    ExplainFailure,
    FlushStandardOutput,
    GetArgument,
    [](uint8_t kind) { return host::HostText(kind, host::HelpHome::Windows); },
    NoteReplacedCharacters,
};

}  // namespace panelset::win32
