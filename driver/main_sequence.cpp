#include "driver/main_sequence.h"

#include "config/wildcat_config.h"
#include "dos/handle_service.h"
#include "dos/text_file.h"
#include "driver/command_line.h"
#include "errors/failure_report.h"
#include "errors/fatal_error.h"
#include "nodefile/name_tables.h"
#include "nodefile/node_list.h"
#include "nodefile/node_update.h"
#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view BannerTitle = " PANELSET, version 1.00,  for Wildcat 4.x systems "sv;
constexpr std::string_view BannerSource =
    " Distributed with the PANELSET sources for Wildcat! 4.x multi-node systems "sv;
constexpr std::string_view BannerAuthor = " Written by the PANELSET developers "sv;

void ShowBanner() {
    State.BannerLines[0].Assign(BannerTitle);
    State.BannerLines[1].Assign(BannerSource);
    State.BannerLines[2].Assign(BannerAuthor);
    DrawBanner();
}

void ShowHeading() {
    MoveToRow(6);
    UseColours(15, 0);
    State.MessageLine = State.Config.HeadingText;
    ShowCentred();
}

void RejectOldVersion() {
    if (State.Config.Version >= 4) return;
    State.ErrorText.Assign("PANELSET is compatible with Wildcat! version 4.x ONLY!"sv);
    HandleFatalError();
}

void ReportNotInitialised() {
    MoveToRow(12);
    State.MessageLine.Assign("Node"sv);
    State.MessageLine.AppendNumber(State.Request.NodeNumber);
    State.MessageLine.Append(" must be initialized by WILDCAT before using PANELSET"sv);
    ShowCentred();
    State.PauseSeconds = 3;
    TimedPause();
}

void CloseNodeInfo() {
    if (State.FileHandle == 0) return;
    State.FileOp = 0;
    OpenCloseFile(State.FileOp, {}, State.OpenMode, State.FileAttributes, State.FileHandle, State.ECode);
    if (State.ECode > 0) HandleFatalError();
    State.FileHandle = 0;
}

void ConfirmUpdate() {
    State.BandTop = 22;
    State.BandBottom = 23;
    ClearBand();
    MoveToRow(23);
    State.MessageLine.Assign("NODEINFO.DAT is updated."sv);
    UseColours(15, 0);
    ShowCentred();
}

void FormNodeInfoPath() {
    State.NodeInfoPath = State.Config.NodeInfoDir;
    State.NodeInfoPath.Append("NODEINFO.DAT"sv);
}

// The list is the output: no banner and no heading row are drawn.
[[noreturn]] void RunListSequence() {
    ReadWildcatConfig();
    RejectOldVersion();
    FormNodeInfoPath();
    ListNodes(WriterOf(State.Request.ListAs));
    CloseNodeInfo();
    State.ExitCode = ExitListWritten;
    Terminate();
}

}  // namespace

void StartUp() {
    ResetProgramState();
    InitConsole();
    State.DosMajor = 0;
    State.DosMinor = 0;
    GetDosVersion(State.DosMajor, State.DosMinor);
    if (State.DosMajor > 2) State.ShareMode = ShareDenyNone;
    State.ErrorLogName.Assign("PANELSET.ERR"sv);
    ArmFailureTrap();
    for (int bit = 0; bit < 8; ++bit) State.BitMasks[bit] = static_cast<uint16_t>(1u << bit);
    LoadNameTables();
}

void RunMainSequence() {
    ParseCommandLine();
    if (State.Request.ListNodes == True) RunListSequence();
    bool quiet = State.Request.Quiet == True;
    if (!quiet) ShowBanner();
    ReadWildcatConfig();
    if (!quiet) ShowHeading();
    RejectOldVersion();
    FormNodeInfoPath();
    ReadNodeRecord();
    UseColours(15, 0);
    if (State.NodeNotInitialised != True) UpdateNodeRecord();
    // Also when the host shortened the file between the read and the write.
    if (State.NodeNotInitialised == True) ReportNotInitialised();
    CloseNodeInfo();
    if (State.NodeNotInitialised == True) {
        State.ExitCode = ExitNodeNotInitialised;
        ExplainNotInitialised();
        Terminate();
    }
    if (!quiet) ConfirmUpdate();
    State.ExitCode = ExitUpdated;
    Terminate();
}

void Terminate() {
    DisarmFailureTrap();
    CloseAllTextFiles();
    if (State.FileHandle != 0) {
        ReleaseHeldLocks();
        CloseHandle(State.FileHandle, State.RC);
    }
    // A list that was written leaves the screen as it found it: the
    // cursor stands after the list's last line.
    if (State.Request.ListNodes == True && State.ExitCode == ExitListWritten) Platform->ExitProcess(State.ExitCode);
    QueryVideo();
    if (State.ScreenRows < 2) State.ScreenRows = 24;
    ResetTextWindow();
    MoveTo(State.ScreenRows, 79);
    SetColours(7, 0);
    LineEnd();
    Platform->ExitProcess(State.ExitCode);
    for (;;) {
    }
}

// Set by the backend that starts the run (its main, or a test's fake) before
// RunPanelset.
const PlatformOps* Platform = nullptr;

void RunPanelset() {
    StartUp();
    RunMainSequence();
}

}  // namespace panelset
