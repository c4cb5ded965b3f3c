/*
 * Carries one run from start-up to the end of the process. StartUp has to come first, because
 * RunMainSequence works on the program state it resets. The main sequence parses the command line,
 * offers the run to the host's hook, and then takes either the list path or the update path.
 * Settings, the request, the NODEINFO.DAT handle and the exit code all pass through State. Both
 * paths set State.ExitCode and end in Terminate, which cleans up whatever is still open.
 */
#include "driver/main_sequence.h"

#include "config/wildcat_config.h"
#include "dos/handle_service.h"
#include "dos/text_file.h"
#include "driver/command_line.h"
#include "errors/failure_report.h"
#include "errors/fatal_error.h"
#include "nodefile/node_list.h"
#include "nodefile/node_update.h"
#include "nodefile/record_access.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "state/failure.h"
#include "state/program_state.h"
#include "state/version.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view BannerTitle = " PANELSET, version " PANELSET_VERSION_TEXT ",  for Wildcat 4.x systems "sv;
constexpr std::string_view BannerSource =
    " Distributed with the PANELSET sources for Wildcat! 4.x multi-node systems "sv;
constexpr std::string_view BannerAuthor = " Written by the PANELSET developers "sv;

constexpr std::string_view BannerLines[] = {BannerTitle, BannerSource, BannerAuthor};

void ShowHeading() {
    MoveToRow(6);
    UseColours(15, 0);
    ShowCentred(State.Config.HeadingText.View());
}

}  // namespace

void RejectOldVersion() {
    // Version comes from the configuration, so each sequence calls this after ReadWildcatConfig
    // and before it opens NODEINFO.DAT.
    if (State.Config.Version >= 4) return;
    State.ErrorText.Assign("PANELSET is compatible with Wildcat! version 4.x ONLY!"sv);
    HandleFatalError();
}

namespace {

void ReportNotInitialised(int16_t nodeNumber) {
    MoveToRow(12);
    Text message;
    message.Assign("Node"sv);
    message.AppendNumber(nodeNumber);
    message.Append(" must be initialized by WILDCAT before using PANELSET"sv);
    ShowCentred(message.View());
    TimedPause(3);
}

}  // namespace

void CloseNodeInfo() {
    uint16_t& handle = State.NodeWork.Handle;
    // Handle 0 means that nothing is open, which makes a second call harmless. The handle is
    // cleared only after a successful close.
    if (handle == 0) return;
    State.CallFailure = CloseFileHandle(handle);
    if (Failed(State.CallFailure)) HandleFatalError();
    handle = 0;
}

namespace {

void ConfirmUpdate() {
    ClearBand(22, 23);
    MoveToRow(23);
    UseColours(15, 0);
    ShowCentred("NODEINFO.DAT is updated."sv);
}

}  // namespace

void FormNodeInfoPath() {
    State.NodeInfoPath = State.Config.NodeInfoDir;
    State.NodeInfoPath.Append("NODEINFO.DAT"sv);
}

namespace {

// The list is the output: no banner and no heading row are drawn.
[[noreturn]] void RunListSequence() {
    ReadWildcatConfig();
    RejectOldVersion();
    FormNodeInfoPath();
    // Without the hook a request to watch falls back to a single plain list.
    if (State.Request.Watch && WatchNodeList != nullptr) WatchNodeList();
    else ListNodes(RequestedFormat().Writer);
    CloseNodeInfo();
    State.ExitCode = ExitListWritten;
    Terminate();
}

}  // namespace

void StartUp() {
    ResetProgramState();
    InitConsole();
    State.DosMajor = GetDosVersion().Major;
    // DOS knows sharing modes from version 3 on; under version 2 ShareMode stays as the reset left
    // it.
    if (State.DosMajor > 2) State.ShareMode = ShareDenyNone;
    ArmFailureTrap();
}

void RunMainSequence() {
    ParseCommandLine();
    if (RunOwnSequence != nullptr) RunOwnSequence();
    if (State.Request.ListNodes) RunListSequence();
    bool quiet = State.Request.Quiet;
    if (!quiet) DrawBanner(BannerLines);
    ReadWildcatConfig();
    if (!quiet) ShowHeading();
    RejectOldVersion();
    FormNodeInfoPath();
    NodeRequest& request = State.Request;
    ReadNodeRecord(request);
    UseColours(15, 0);
    // A record that the read could not find must not be written, so the update is skipped and the
    // run ends with ExitNodeNotInitialised.
    if (!State.NodeNotInitialised) UpdateNodeRecord(request);
    // Also when the host shortened the file between the read and the write.
    if (State.NodeNotInitialised) ReportNotInitialised(request.NodeNumber);
    CloseNodeInfo();
    if (State.NodeNotInitialised) {
        State.ExitCode = ExitNodeNotInitialised;
        // CloseNodeInfo resets only the handle, so FileSize can still be reported here.
        ExplainNotInitialised(request.NodeNumber, State.NodeWork.FileSize);
        Terminate();
    }
    if (!quiet) ConfirmUpdate();
    State.ExitCode = ExitUpdated;
    Terminate();
}

void Terminate() {
    DisarmFailureTrap();
    CloseAllTextFiles();
    // Locks are released while the handle they belong to is still open. CloseNodeInfo is not used,
    // because a failed close there would start a fatal error in the middle of the ending.
    if (State.NodeWork.Handle != 0) {
        ReleaseHeldLocks();
        CloseQuietly(State.NodeWork.Handle);
    }
    // A list or the lines of --where that were written leave the screen
    // as they found it: the cursor stands after the last line.
    const bool printedLines = State.Request.ListNodes || State.Request.ShowWhere;
    if (printedLines && State.ExitCode == ExitListWritten) Platform->ExitProcess(State.ExitCode);
    int16_t rows = QueryVideo().Rows;
    ResetTextWindow();
    // A row count of 0 or 1 is not usable and gives row 24; a count of 25 is taken as it is.
    MoveTo(rows < 2 ? 24 : rows, 79);
    SetColours(7, 0);
    LineEnd();
    Platform->ExitProcess(State.ExitCode);
    // Terminate is declared as never returning, and this loop keeps that promise even if the
    // platform's ExitProcess comes back.
    for (;;) {
    }
}

void (*WatchNodeList)() = nullptr;
void (*RunOwnSequence)() = nullptr;

// Set by the backend that starts the run (its main, or a test's fake) before
// RunPanelset.
const PlatformOps* Platform = nullptr;

void RunPanelset() {
    StartUp();
    RunMainSequence();
}

}  // namespace panelset
