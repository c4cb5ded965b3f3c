// Ctrl-C, Ctrl-Break and a closed console window.
//
// Windows runs the handler on a thread of its own while the program goes
// on.  Outside a record update (from the first write to the locked records
// to their unlock) the handler puts the console back and ends the process
// at once, a wait for another program's lock included.  Inside one, ending between the write of record 0
// and that of the node record would leave the host's file half changed, so
// the handler only notes the request and waits; the unlock that closes the
// update ends the process with code 1.  A run that is ending already (a
// failure told, a pause) takes Ctrl-C as a key and ends as it would have.
// One lock orders the two threads.
#include "platform/native/screen.h"
#include "platform/win32/backend.h"

namespace panelset::win32 {
namespace {

constexpr uint8_t InterruptedExitCode = 1;

CRITICAL_SECTION Guard;
bool InUpdate = false;
bool EndRequested = false;
bool RunEnding = false;  // a failure is being told, or a pause runs
bool KeyNoted = false;
HANDLE WatchStop = nullptr;  // set: the watch ends at its next wait

BOOL WINAPI OnControlEvent(DWORD event) {
    EnterCriticalSection(&Guard);
    // A run that is ending goes on to its own end, its line and its exit
    // code: Ctrl-C or Ctrl-Break then counts as a key, as at a DOS prompt.
    if (WatchStop != nullptr && !InUpdate && !RunEnding) {
        SetEvent(WatchStop);
        LeaveCriticalSection(&Guard);
        // A closed window ends the process once the handler returns: the
        // watch has that long to finish its line.
        if (event == CTRL_CLOSE_EVENT) Sleep(2000);
        return TRUE;
    }
    if (RunEnding && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) {
        KeyNoted = true;
        LeaveCriticalSection(&Guard);
        return TRUE;
    }
    if (!InUpdate) {
        RestoreConsole();
        // The main thread may be anywhere; nothing of it is worth running.
        TerminateProcess(GetCurrentProcess(), InterruptedExitCode);
    }
    EndRequested = true;
    LeaveCriticalSection(&Guard);
    // Returning would let Windows end the process (a closed window) or the
    // next handler act; the main thread ends it when the update is done.
    for (;;) Sleep(INFINITE);
}

}  // namespace

void InstallControlHandler() {
    InitializeCriticalSection(&Guard);
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

void BeginRecordUpdate() {
    EnterCriticalSection(&Guard);
    InUpdate = true;
    LeaveCriticalSection(&Guard);
}

void EndRecordUpdate() {
    EnterCriticalSection(&Guard);
    InUpdate = false;
    // An ending run's own end follows, with its line and its code.
    const bool end = EndRequested && !RunEnding;
    LeaveCriticalSection(&Guard);
    if (end) {
        RestoreConsole();
        ::ExitProcess(InterruptedExitCode);
    }
}

void BeginWatch() {
    EnterCriticalSection(&Guard);
    if (WatchStop == nullptr) WatchStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    LeaveCriticalSection(&Guard);
}

HANDLE WatchStopEvent() { return WatchStop; }

void KeepRunToItsEnd() {
    EnterCriticalSection(&Guard);
    RunEnding = true;
    LeaveCriticalSection(&Guard);
}

bool TakeNotedControlKey() {
    EnterCriticalSection(&Guard);
    const bool noted = KeyNoted;
    KeyNoted = false;
    LeaveCriticalSection(&Guard);
    return noted;
}

void EndProcess(uint8_t code, void (*lastWords)()) {
    // Held across the end, so that a control event in the meantime cannot
    // print over the last output or change the exit code.
    EnterCriticalSection(&Guard);
    native::FinishScreen(code != 0);
    if (lastWords) lastWords();
    ::ExitProcess(code);
}

}  // namespace panelset::win32
