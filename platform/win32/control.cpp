// Ctrl-C, Ctrl-Break and a closed console window.
//
// Windows runs the handler on a thread of its own while the program goes
// on.  Outside a record update the handler puts the console back and ends
// the process at once.  Inside one, ending between the write of record 0
// and that of the node record would leave the host's file half changed, so
// the handler only notes the request and waits; the unlock that closes the
// update ends the process with code 1.  One lock orders the two threads.
#include "platform/win32/backend.h"

namespace panelset::win32 {
namespace {

constexpr uint8_t InterruptedExitCode = 1;

CRITICAL_SECTION Guard;
bool InUpdate = false;
bool EndRequested = false;

BOOL WINAPI OnControlEvent(DWORD event) {
    (void)event;  // every event that reaches here ends the run
    EnterCriticalSection(&Guard);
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
    const bool end = EndRequested;
    LeaveCriticalSection(&Guard);
    if (end) {
        RestoreConsole();
        ::ExitProcess(InterruptedExitCode);
    }
}

void EndProcess(uint8_t code, void (*lastWords)()) {
    // Held across the end, so that a control event in the meantime cannot
    // print over the last output or change the exit code.
    EnterCriticalSection(&Guard);
    FinishScreen(code != 0);
    if (lastWords) lastWords();
    ::ExitProcess(code);
}

}  // namespace panelset::win32
