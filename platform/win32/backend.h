// The Win32 host's answers to the platform table, one group per file.
#pragma once

#include <cstdint>
#include <windows.h>

#include "platform/native/settings_file.h"
#include "platform/platform.h"

namespace panelset::win32 {

// error_codes.cpp: Win32 error codes as DOS reports them.
uint16_t DosErrorFromWin32(DWORD error);
// The DOS code of a failed call; a device error goes through the trap
// (platform/native/device_trap.h): it fails with 83 and, while the trap is
// installed, leaves its device error number behind.
uint16_t FailedCall(DWORD error);

// files.cpp.  HostHandleOf gives the Win32 handle behind a DOS handle,
// INVALID_HANDLE_VALUE when there is none.
HANDLE HostHandleOf(uint16_t handle);
// True when the handle was opened for writing; a read-only handle takes
// shared record locks.
bool HandleIsWritable(uint16_t handle);
uint16_t DosOpenFile(const char* nameZ, uint8_t mode, uint16_t* handle);
uint16_t DosCreateFile(const char* nameZ, uint16_t* handle);
uint16_t DosCreateNewFile(const char* nameZ, uint16_t* handle);
uint16_t DosOpenForAppending(const char* nameZ, uint16_t* handle);
bool DosNamesOpenFile(uint16_t handle, const char* nameZ);
uint16_t DosCloseFile(uint16_t handle);
uint16_t DosReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t DosWriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
uint16_t DosSeekFile(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position);
// Whether the last open of the error log was refused because its name is a
// symbolic link or another reparse point, which it is never written through.
bool RefusedSymbolicLink();
// "a directory" when the last open was refused because the name is one.
std::string_view RefusedNotAFile();

// locks.cpp
uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock);
// Called before each write: the first one through the handle whose records
// are locked begins the record update (BeginRecordUpdate).
void NoteRecordWrite(uint16_t handle);

// directory.cpp
uint8_t DosCurrentDrive();
uint16_t DosCurrentDirectory(uint8_t drive, char* directory64);

// find.cpp
void SetTransferArea(FindArea* area);
uint16_t FindFirst(const char* patternZ, uint16_t attributes);
uint16_t FindNext();

// environment.cpp
uint8_t EnvironmentByte(uint16_t offset);

// command_tail.cpp
uint16_t GetCommandTail(uint8_t* buffer, uint16_t capacity);
bool GetArgument(uint32_t index, uint32_t from, uint8_t* buffer, uint16_t capacity, uint32_t* length,
                 uint16_t* replaced);
// Argument `index` as Windows passed it; null past the last one.
const wchar_t* HostArgument(uint16_t index);

// screen.cpp: the console when standard output is one that holds the PC
// screen, else a page (platform/native/screen.h draws on either).
// Looks once at what standard output is; before any screen call.
void OpenScreen();
// Puts the console's colours and cursor back; safe from the control handler.
void RestoreConsole();

// standard_output.cpp: the console's own text on a console, code page 437
// with CR LF into a file or a pipe (held, and written when the buffer is
// full and at the flush).
uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length);
uint16_t FlushStandardOutput();
uint16_t WriteStandardOutputPiece(const uint8_t* piece, uint16_t length);

// keyboard.cpp and clock.cpp
bool KeyPressed();
void Idle();
void GetTime(ClockTime* time);
void GetDate(CalendarDate* date);
void GetUniversalTime(CalendarDate* date, ClockTime* time);

// control.cpp: Ctrl-C, Ctrl-Break and a closed window.
void InstallControlHandler();
// Between the first lock taken for a record update and the unlock that
// leaves no lock held, an end asked for by the user waits; it then ends
// the run.
void BeginRecordUpdate();
void EndRecordUpdate();
// From a failure being told or a pause on, the run goes on to its own end:
// Ctrl-C and Ctrl-Break are noted as a key instead of ending it.
void KeepRunToItsEnd();
bool TakeNotedControlKey();
// From the node list's watch on: Ctrl-C, Ctrl-Break and a closed window
// set the event that ends the watch at its next wait.
void BeginWatch();
HANDLE WatchStopEvent();

// watch.cpp: the node list's watch.
std::string_view WatchFile(const char* nameZ, uint32_t intervalHundredths);
uint8_t AwaitChange();
// `lastWords`, when given, writes after the screen's last output.
[[noreturn]] void EndProcess(uint8_t code, void (*lastWords)() = nullptr);

// failure_naming.cpp: how the line on standard error for a run that ends
// without an update names things; kept (platform/native) by ExplainFailure
// and written at the end.
void ExplainFailure(const FailureFacts* facts);
void ExplainErrorLog(const ErrorLogFacts* facts);
void NoteReplacedCharacters(std::string_view option, uint16_t count);
// The program's own paragraphs of the help page (HostTextKind).
std::string_view HelpParagraph(uint8_t kind);
void WriteFailureLine();

// settings.cpp: the settings file that PANELSET_CONFIG names, read once the
// program's own command line has been (the SetUpHost entry).
void OwnCommandLineChosen();
void SetUpHost(const HostSetup* setup);
// The file that takes the error log's entries in place of PANELSET.ERR in
// the run's folder (--log, the settings file's log), null when none.
const wchar_t* ErrorLogInstead();
// What was read, for --where.
const native::HostSettings& Settings();
// where.cpp: the TellWhere entry.
uint16_t TellWhere(uint8_t item, std::string_view dosName, bool alongPath);

}  // namespace panelset::win32
