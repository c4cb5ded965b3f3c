// OPENSPY.COM [/NOTREADY] [/BREAK] PROGRAM [TAIL]: runs PROGRAM with TAIL and writes
// OPENS.TXT, one line per file open it made ("mode name"; a create is
// "create name", a create new "create-new name"), and ends with PROGRAM's
// exit code.  It shows which open modes the program really handed
// to DOS, for instance that no sharing mode reaches DOS 2.
//
// With /NOTREADY every open of NODEINFO.DAT meets a drive that is not ready,
// as DOS reports it: through int 24h.  DOSBox never raises it by itself.
// Such opens get " critical=ANSWER by=ours|other" on their line: the answer
// the int 24h handler gave, and whether that handler was PROGRAM's own; a
// last line "faults=N" counts them (only the first 16 opens get a line).
//
// With /CUTWRITES the program's first write goes through and every later
// one is refused (DOS error 5), as by a disk that stops taking data after
// one write; a last line "refused-writes=N" counts them.  It shows the order
// of an update's writes by what the first one leaves.
//
// With /BREAK the first write meets a Ctrl-C as DOS reports it under BREAK
// ON: int 23h.  A line "break=returned" says that PROGRAM's handler let the
// call go on; "break=raised" that the program was ended there.
#include <string_view>

#include "platform/msdos/dos_calls.h"
#include "tests/dosbox/dos_report.h"

using namespace panelset::dos;

extern "C" {
void openspy_hook();
uint16_t openspy_exec(uint16_t nameOffset, uint16_t blockOffset);
// Filled by the hook: a mode byte and a NUL-terminated name per open.
volatile uint16_t openspy_count;
volatile uint8_t openspy_fault_armed;
volatile uint16_t openspy_faults;  // opens that met the drive not ready
// 0 unarmed, 1 armed, 2 int 23h raised, 3 and the call went on.
volatile uint8_t openspy_break_state;
// 0 unarmed, 1 armed, 2 the first write went through: later ones are refused.
volatile uint8_t openspy_cut_state;
volatile uint16_t openspy_refused_writes;
// Mode, NUL-terminated name, then (from byte 65) faulted, answer, ours and
// the function.
uint8_t openspy_records[16][69];
uint16_t openspy_old_vector[2];  // offset, segment: a far pointer for ljmp
}

namespace {

struct ExecBlock {
    uint16_t Environment;  // 0: a copy of ours
    uint16_t TailOffset, TailSegment;
    uint16_t Fcb1Offset, Fcb1Segment;
    uint16_t Fcb2Offset, Fcb2Segment;
};

char programName[80];
uint8_t childTail[130];  // length byte, text, CR
ExecBlock block;
dostest::Report report;

uint16_t OwnSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t SkipBlanks(uint16_t at, uint8_t length) {
    while (at < length && PeekByte(OwnSegment(), static_cast<uint16_t>(0x81 + at)) == ' ') ++at;
    return at;
}

// Does the word at `at` of our command tail read `word`?
bool WordIs(uint16_t at, uint8_t length, std::string_view word) {
    for (char c : word) {
        if (at >= length || PeekByte(OwnSegment(), static_cast<uint16_t>(0x81 + at)) != static_cast<uint8_t>(c))
            return false;
        ++at;
    }
    return at >= length || PeekByte(OwnSegment(), static_cast<uint16_t>(0x81 + at)) == ' ';
}

// Splits our own command tail into the switches, the program's name and its tail.
void ReadCommandTail() {
    const uint8_t length = PeekByte(OwnSegment(), 0x80);
    uint16_t at = SkipBlanks(0, length);
    while (at < length && PeekByte(OwnSegment(), static_cast<uint16_t>(0x81 + at)) == '/') {
        if (WordIs(at, length, "/NOTREADY")) {
            openspy_fault_armed = 1;
        } else if (WordIs(at, length, "/BREAK")) {
            openspy_break_state = 1;
        } else if (WordIs(at, length, "/CUTWRITES")) {
            openspy_cut_state = 1;
        }
        while (at < length && PeekByte(OwnSegment(), static_cast<uint16_t>(0x81 + at)) != ' ') ++at;
        at = SkipBlanks(at, length);
    }
    uint16_t nameLength = 0;
    for (; at < length && nameLength + 1u < sizeof programName; ++at) {
        uint8_t byte = PeekByte(OwnSegment(), static_cast<uint16_t>(0x81 + at));
        if (byte == ' ' || byte == '\r') break;
        programName[nameLength++] = static_cast<char>(byte);
    }
    programName[nameLength] = 0;
    uint8_t tailLength = 0;
    for (; at < length && tailLength < 126; ++at) {
        childTail[1 + tailLength++] = PeekByte(OwnSegment(), static_cast<uint16_t>(0x81 + at));
    }
    childTail[0] = tailLength;
    childTail[1 + tailLength] = '\r';
}

void ShrinkToOneSegment() {
    asm volatile("pushw %%es\n\tmovw %%cs, %%ax\n\tmovw %%ax, %%es\n\tmovw $0x4A00, %%ax\n\tint $0x21\n\tpopw %%es"
                 :
                 : "b"(static_cast<uint16_t>(0x1000))
                 : "ax", "memory", "cc");
}

void ReadVector21(uint16_t* offset, uint16_t* segment) {
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(*segment), "=b"(*offset)
                 : "a"(static_cast<uint16_t>(0x3521))
                 : "memory", "cc");
}

void WriteVector21(uint16_t segment, uint16_t offset) {
    asm volatile("pushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2521)), "r"(segment), "d"(offset)
                 : "memory", "cc");
}

uint8_t ChildExitCode() {
    Registers r{};
    r.ax = 0x4D00;
    CallDos(r);
    return static_cast<uint8_t>(r.ax);
}

}  // namespace

extern "C" [[noreturn]] void panelset_dos_main() {
    ReadCommandTail();
    ShrinkToOneSegment();
    const uint16_t segment = OwnSegment();
    block = {0, NearOffset(childTail), segment, 0x5C, segment, 0x6C, segment};

    ReadVector21(&openspy_old_vector[0], &openspy_old_vector[1]);
    WriteVector21(segment, NearOffset(reinterpret_cast<const void*>(&openspy_hook)));
    const uint16_t failure = openspy_exec(NearOffset(programName), NearOffset(&block));
    WriteVector21(openspy_old_vector[1], openspy_old_vector[0]);

    const uint8_t code = failure == 0 ? ChildExitCode() : 255;
    if (failure != 0) report.Line("exec.failed", failure);
    for (uint16_t i = 0; i < openspy_count; ++i) {
        switch (openspy_records[i][68]) {
        case 0x3C: report.Text("create "); break;
        case 0x5B: report.Text("create-new "); break;
        default: report.Number(openspy_records[i][0]); report.Byte(' ');
        }
        for (int at = 1; at < 65 && openspy_records[i][at] != 0; ++at) report.Byte(openspy_records[i][at]);
        if (openspy_records[i][65]) {
            report.Text(" critical=");
            report.Number(openspy_records[i][66]);
            report.Text(openspy_records[i][67] ? " by=ours" : " by=other");
        }
        report.End();
    }
    if (openspy_fault_armed) report.Line("faults", openspy_faults);
    if (openspy_break_state == 2) report.Line("break", "raised");
    if (openspy_break_state == 3) report.Line("break", "returned");
    if (openspy_cut_state != 0) report.Line("refused-writes", openspy_refused_writes);
    static const char output[] = "C:\\OPENS.TXT";
    report.WriteTo(output);
    dostest::Exit(code);
}
