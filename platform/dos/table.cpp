#include "platform/dos/dos_platform.h"

namespace panelset {

namespace {

// PANELSET.COM says all it has to say on its screen and in PANELSET.ERR.
void ExplainFailure(const FailureFacts*) {}

}  // namespace

const PlatformOps DosPlatform = {
    dos::GetDosVersion,
    dos::OpenFile,
    dos::CreateFile,
    dos::CloseFile,
    dos::ReadFile,
    dos::WriteFile,
    dos::SeekFile,
    dos::LockRegion,
    dos::GetCurrentDrive,
    dos::GetCurrentDirectory,
    dos::SetTransferArea,
    dos::FindFirst,
    dos::FindNext,
    dos::EnvironmentByte,
    dos::InstallDeviceTrap,
    dos::RemoveDeviceTrap,
    dos::PendingDeviceError,
    dos::GetCommandTail,
    dos::ExitProcess,
    dos::PutCell,
    dos::ScrollUp,
    dos::SetCursor,
    dos::QueryVideo,
    dos::KeyPressed,
    dos::PauseIsWatched,
    dos::Idle,
    dos::GetTime,
    dos::GetDate,
    dos::WriteStandardOutput,
    ExplainFailure,
    dos::FlushStandardOutput,
    // DOS has only its command tail: PANELSET.COM keeps the DOS-style line.
    nullptr,
    nullptr,
    nullptr,
};

// In force from the first instruction, so that nothing can run against an
// empty table.
const PlatformOps* Platform = &DosPlatform;

}  // namespace panelset
