// The DOS backend's entries of the platform table, one group per source file.
#pragma once

#include "platform/platform.h"

namespace panelset::dos {

// version.cpp
void GetDosVersion(uint8_t* major, uint8_t* minor);

// files.cpp
uint16_t OpenFile(const char* nameZ, uint8_t mode, uint16_t* handle);
uint16_t CreateFile(const char* nameZ, uint16_t* handle);
uint16_t CreateNewFile(const char* nameZ, uint16_t* handle);
uint16_t OpenForAppending(const char* nameZ, uint16_t* handle);
bool NamesOpenFile(uint16_t handle, const char* nameZ);
uint16_t CloseFile(uint16_t handle);
uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
uint16_t SeekFile(uint16_t handle, uint8_t method, int32_t offset, uint32_t* position);
uint16_t LockRegion(uint16_t handle, uint32_t offset, uint32_t length, bool lock);

// location.cpp
uint8_t GetCurrentDrive();
uint16_t GetCurrentDirectory(uint8_t drive, char* directory64);
void SetTransferArea(FindArea* area);
uint16_t FindFirst(const char* patternZ, uint16_t attributes);
uint16_t FindNext();

// environment.cpp
uint8_t EnvironmentByte(uint16_t offset);
uint16_t ProgramSegmentPrefix();

// trap.cpp
void InstallDeviceTrap();
void RemoveDeviceTrap();
uint8_t PendingDeviceError();

// command_tail.cpp
uint16_t GetCommandTail(uint8_t* buffer, uint16_t capacity);

// ctrl_break.cpp: int 23h does nothing for the rest of the run.
void IgnoreCtrlBreak();

// exit.cpp
[[noreturn]] void ExitProcess(uint8_t code);

// screen.cpp
void PutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute);
void ScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute);
void SetCursor(uint8_t row, uint8_t column);

// video.cpp
void QueryVideo(int16_t* rows, uint16_t* flags);

// keyboard.cpp
bool KeyPressed();
bool PauseIsWatched();

// idle.cpp
void Idle();

// clock.cpp
void GetTime(ClockTime* time);
void GetDate(CalendarDate* date);

// standard_output.cpp
uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length);
// Every line has gone to DOS already: nothing is held.
uint16_t FlushStandardOutput();

}  // namespace panelset::dos

namespace panelset {
// The complete table for DOS (table.cpp).
extern const PlatformOps DosPlatform;
}  // namespace panelset
