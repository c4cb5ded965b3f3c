#include "errors/fatal_error.h"

#include "dos/handle_service.h"
#include "dos/text_file.h"
#include "driver/main_sequence.h"
#include "errors/failure_report.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "state/program_state.h"
#include "state/time_of_day.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view LogRule = "-----------------------"sv;

// Trapped failures from 70 on are the device's: they have a row of their own
// and no error log entry.
constexpr int16_t FirstDeviceFailure = FailurePermissionDenied;

void ClearRows(int16_t top) { ClearBand(top, 23); }

void ShowOnRow(int16_t row, std::string_view text) {
    MoveToRow(row);
    ShowCentred(text);
}

void AppendTwoDigits(Text& text, unsigned value) {
    text.AppendByte(static_cast<uint8_t>('0' + value / 10 % 10));
    text.AppendByte(static_cast<uint8_t>('0' + value % 10));
}

// "Error occurred at: hh:mm:ss on mm-dd-yyyy", the seconds rounded by the
// hundredths.  The day's last half second stays 23:59:59: rounded on into
// the next day it would stand beside this day's date.
void FormatTimeLine(Text& line) {
    ClockTime time;
    CalendarDate date;
    Platform->GetTime(&time);
    Platform->GetDate(&date);
    uint32_t rounded = HundredthsOfDay(time) + 50;
    if (rounded >= HundredthsPerDay) rounded = HundredthsPerDay - 1;
    uint32_t seconds = rounded / 100;
    line.Assign("Error occurred at: "sv);
    AppendTwoDigits(line, seconds / 3600);
    line.AppendByte(':');
    AppendTwoDigits(line, seconds / 60 % 60);
    line.AppendByte(':');
    AppendTwoDigits(line, seconds % 60);
    line.Append(" on "sv);
    AppendTwoDigits(line, date.Month);
    line.AppendByte('-');
    AppendTwoDigits(line, date.Day);
    line.AppendByte('-');
    AppendTwoDigits(line, date.Year / 100);
    AppendTwoDigits(line, date.Year % 100);
}

// One entry of the log, its lines ended by CR LF, gathered so that it is
// written in one piece.
struct LogEntry {
    static constexpr uint16_t Capacity = 6 * 48 + TextCapacity;
    uint8_t Bytes[Capacity];
    uint16_t Length;
    void Line(std::string_view text) {
        for (char c : text)
            if (Length < Capacity - 2) Bytes[Length++] = static_cast<uint8_t>(c);
        Bytes[Length++] = '\r';
        Bytes[Length++] = '\n';
    }
};

void WriteLogEntry() {
    State.WritingErrorLog = true;
    CloseAllTextFiles();
    OpenTextForAppending(ErrorLogSlot, ErrorLogName);
    static LogEntry entry;
    entry.Length = 0;
    Text line, time;
    FormatTimeLine(time);  // the moment of the failure, not the end of a wait for the lock below
    // A run killed in the middle of its entry leaves a line without its
    // end: this entry begins on a line of its own instead of continuing it.
    // Under the entries' lock no other run's entry is half written.
    LockTextEntries(ErrorLogSlot);
    if (!TextEndsWithLineEnd(ErrorLogSlot)) entry.Line({});
    entry.Line({});
    entry.Line(LogRule);
    entry.Line(time.View());
    if (State.FailureNumber > 0) {
        line.Assign(" ++ TRACEBACK:"sv);
        line.AppendNumber(State.FailureNumber);
        entry.Line(line.View());
    }
    if (Failed(State.CallFailure)) {
        line.Assign(" ++ ECode: "sv);
        line.AppendNumber(ECodeOf(State.CallFailure));
        entry.Line(line.View());
    }
    if (!State.ErrorText.Empty()) entry.Line(State.ErrorText.View());
    entry.Line(LogRule);
    WriteTextEntry(ErrorLogSlot, entry.Bytes, entry.Length);
    ExplainErrorLog(FailureNone);
    CloseTextFile(ErrorLogSlot);
    State.WritingErrorLog = false;
}

std::string_view DeviceText(int16_t failure) {
    switch (failure) {
    case FailurePermissionDenied: return "DOS REFUSES ACCESS TO TARGET FILE - CHECK DIRECTORY"sv;
    case FailureDiskNotReady: return "FLOPPY DISK DOOR IS OPEN - CLOSE IT, THEN START OVER"sv;
    case FailureDiskMedia: return "FAULTY FLOPPY DISK - PLEASE USE ANOTHER"sv;
    default: return {};
    }
}

[[noreturn]] void EndWithDeviceText() {
    std::string_view text = DeviceText(State.FailureNumber);
    ClearRows(22);  // a failure without a text of its own leaves row 22 blank
    ShowOnRow(22, text);
    if (!text.empty()) {
        SetColours(7, 0);
        CloseAllTextFiles();
        ShowOnRow(23, "Program will terminate in 15 seconds - or strike any key"sv);
        TimedPause(15);
    }
    Terminate();
}

[[noreturn]] void EndWithECodeLine() {
    ClearRows(21);
    MoveToRow(22);
    // The line keeps the element its readers know, which is always 0 here.
    Text line;
    line.Assign("ECode error:"sv);
    line.AppendNumber(ECodeOf(State.CallFailure));
    line.Append(", Element:"sv);
    line.AppendNumber(0);
    ShowCentred(line.View());
    Terminate();
}

[[noreturn]] void EndWithClosingPause() {
    ClearRows(22);
    ShowOnRow(22, ">>PLEASE WRITE DOWN THE ERROR INFORMATION<<"sv);
    ShowOnRow(23, " Program will terminate in 5 seconds - or strike any key "sv);
    TimedPause(5);
    Terminate();
}

// The list lines written before the failure, which the backend may still
// hold, go out ahead of the failure's rows, so that a terminal shows them
// above it and a file keeps every line read.  Whether they arrive changes
// nothing: the run fails either way.
void DeliverListedLines() {
    if (!State.Request.ListNodes) return;
    InstallDeviceErrorTrap();
    Platform->FlushStandardOutput();
    RemoveDeviceErrorTrap();
}

[[noreturn]] void Report(int16_t failure) {
    State.ExitCode = ExitFatalError;
    ExplainFatalFailure(failure);
    DeliverListedLines();
    ClearRows(20);
    MoveToRow(20);
    State.FailureNumber = failure;
    State.TrappedFailurePending = failure > 0 ? true : false;
    if (!State.ErrorText.Empty()) {
        ShowCentred(State.ErrorText.View());
    }
    if (State.FailureNumber >= FirstDeviceFailure) {
        State.TrappedFailurePending = false;
        EndWithDeviceText();
    }
    CloseAllTextFiles();
    if (State.FailureNumber >= 1) {
        MoveToRow(21);
        Text line;
        line.Assign(" ++ TRACEBACK:"sv);
        line.AppendNumber(State.FailureNumber);
        ShowCentred(line.View());
        State.TrappedFailurePending = false;
    }
    WriteLogEntry();
    if (Failed(State.CallFailure)) EndWithECodeLine();
    EndWithClosingPause();
}

}  // namespace

void HandleFatalError() { Report(FailureNone); }

void RaiseFailure(int16_t failureNumber) {
    if (!State.FailureTrapArmed) return;
    // A second failure before the first is settled, or an error log that
    // keeps failing, would loop for ever: end the run instead.
    if (State.TrappedFailurePending) Terminate();
    if (State.WritingErrorLog) ExplainErrorLog(failureNumber);
    if (State.WritingErrorLog && failureNumber >= 1 && failureNumber < FirstDeviceFailure) {
        State.WritingErrorLog = false;
        Terminate();
    }
    Report(failureNumber);
}

void ArmFailureTrap() { State.FailureTrapArmed = true; }
void DisarmFailureTrap() { State.FailureTrapArmed = false; }

}  // namespace panelset
