// Diverting DOS critical errors so that a failing drive never stops the
// program with "Abort, Retry, Ignore?": the call fails instead and the
// device error number is kept for the caller.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

extern "C" {
void panelset_dos_trap_handler();
// Written by the handler in trap.S.
volatile uint8_t panelset_dos_pending_error;
volatile uint8_t panelset_dos_trap_fired;
// What the handler answers.  DOS 3 and later take 3, "fail the call".  DOS 2
// knows only ignore, retry and abort: abort would end the program behind the
// layer's back and retry could loop for ever, so there the error is ignored
// and CallDosFailingIgnored fails the call afterwards.
volatile uint8_t panelset_dos_trap_answer = 3;
}

namespace panelset::dos {

namespace {

constexpr uint8_t CriticalErrorVector = 0x24;
constexpr uint8_t AnswerFail = 3;
constexpr uint8_t AnswerIgnore = 0;

struct SavedVector {
    uint16_t Segment;
    uint16_t Offset;
};
SavedVector saved;
bool installed;

SavedVector ReadVector(uint8_t vector) {
    uint16_t segment, offset;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(segment), "=b"(offset)
                 : "a"(static_cast<uint16_t>(0x3500 | vector))
                 : "memory", "cc");
    return {segment, offset};
}

void WriteVector(uint8_t vector, SavedVector target) {
    asm volatile("pushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2500 | vector)), "r"(target.Segment), "d"(target.Offset)
                 : "memory", "cc");
}

uint16_t CodeSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

}  // namespace

void InstallDeviceTrap() {
    if (!installed) {
        saved = ReadVector(CriticalErrorVector);
        installed = true;
        panelset_dos_trap_answer = DosMajorVersion() >= 3 ? AnswerFail : AnswerIgnore;
        WriteVector(CriticalErrorVector,
                    {CodeSegment(), NearOffset(reinterpret_cast<const void*>(&panelset_dos_trap_handler))});
    }
    panelset_dos_pending_error = 0;
}

void RemoveDeviceTrap() {
    if (!installed) return;
    WriteVector(CriticalErrorVector, saved);
    installed = false;
}

uint8_t PendingDeviceError() { return panelset_dos_pending_error; }

bool CallDosFailingIgnored(Registers& r, bool returnsHandle) {
    panelset_dos_trap_fired = 0;
    bool carry = CallDos(r);
    if (carry || !panelset_dos_trap_fired || panelset_dos_trap_answer != AnswerIgnore) return carry;
    // DOS 2 went on after an ignored critical error: what it did is not to
    // be trusted, so the call ends as DOS 3 would have ended it.  A handle
    // it handed out is given back, or every retry would lose one.
    if (returnsHandle) {
        Registers close{};
        close.ax = 0x3E00;
        close.bx = r.ax;
        CallDos(close);
    }
    r.ax = DosFailedByTrap;
    return true;
}

}  // namespace panelset::dos
