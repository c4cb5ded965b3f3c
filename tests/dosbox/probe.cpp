// PROBE.COM: drives the DOS platform table on a real DOS (DOSBox) and writes
// what each entry answered to PROBE.TXT as name=value lines, which the host
// test compares.  The runner prepares the drive: C:\PROBE holds A.DAT,
// B.DAT and C.DAT, PATH is set, and the command tail is chosen.
#include <string_view>

#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"
#include "tests/dosbox/dos_report.h"

using panelset::DosPlatform;
using namespace panelset::dos;

namespace {

// Collects the lines of the whole run in memory order of the calls below; nothing reaches the disk
// until the main routine calls WriteTo.
dostest::Report report;
const panelset::PlatformOps& P = DosPlatform;

void ReportVersion() {
    uint8_t major = 0, minor = 0;
    P.GetDosVersion(&major, &minor);
    report.Line("version.major", major);
    report.Line("version.minor", minor);
}

void ReportCommandTail() {
    uint8_t tail[130];
    uint16_t length = P.GetCommandTail(tail, sizeof tail);
    report.Line("tail", std::string_view(reinterpret_cast<const char*>(tail), length));
    // The buffer holds four bytes but the call is told three, so the fourth dash shows in the
    // report whether the entry kept within the capacity it was given.
    uint8_t small[4] = {'-', '-', '-', '-'};
    report.Line("tail.length.capacity3", P.GetCommandTail(small, 3));
    report.Line("tail.copied.capacity3", std::string_view(reinterpret_cast<const char*>(small), 4));
}

void ReportFiles() {
    static const char name[] = "T.BIN";
    uint16_t handle = 0, done = 0;
    report.Line("create", P.CreateFile(name, &handle));
    static const char hello[] = "HELLO WORLD";
    report.Line("write", P.WriteFile(handle, hello, 11, &done));
    report.Line("write.done", done);
    // 99 cannot be the right answer for an 11-byte file, so a seek that stores no position shows
    // up in the report.
    uint32_t position = 99;
    report.Line("seek.end", P.SeekFile(handle, panelset::SeekFromEnd, 0, &position));
    report.Line("seek.end.position", static_cast<int32_t>(position));
    // Six bytes in, only WORLD is left, so the read below asks for 10 bytes where 5 remain and
    // exercises a short read; the next one starts at the end of the file.
    P.SeekFile(handle, panelset::SeekFromStart, 6, &position);
    char buffer[16] = {};
    report.Line("read", P.ReadFile(handle, buffer, 10, &done));
    report.Line("read.done", done);
    report.Line("read.text", std::string_view(buffer, done));
    report.Line("read.at.end", P.ReadFile(handle, buffer, 10, &done));
    report.Line("read.at.end.done", done);
    report.Line("lock", P.LockRegion(handle, 0, 1, true));
    report.Line("close", P.CloseFile(handle));
    // The handle is already closed here, so this line records the error answer for a handle that
    // is no longer open.
    report.Line("close.again", P.CloseFile(handle));

    uint16_t opened = 0;
    static const char existing[] = "T.BIN";
    report.Line("open.readwrite.denynone",
                P.OpenFile(existing, static_cast<uint8_t>(panelset::AccessReadWrite | uint8_t{panelset::ShareDenyNone}),
                           &opened));
    P.CloseFile(opened);
    // Cleared so that the last line of this function shows whether either of the two opens of
    // missing files stored a handle.
    opened = 0;
    static const char missing[] = "NOSUCH.BIN";
    report.Line("open.missing", P.OpenFile(missing, panelset::AccessRead, &opened));
    static const char noDirectory[] = "C:\\NODIR\\X.BIN";
    report.Line("open.no.directory", P.OpenFile(noDirectory, panelset::AccessRead, &opened));
    report.Line("open.missing.handle", opened);
}

void ReportLocation() {
    report.Line("drive", P.GetCurrentDrive());
    char directory[64];
    // In the root directory the path may be an empty string; the X tells that apart from a buffer
    // that was never written.
    directory[0] = 'X';
    report.Line("cwd.result", P.GetCurrentDirectory(0, directory));
    report.Line("cwd", std::string_view(directory, std::string_view(directory, 64).find('\0')));

    static panelset::FindArea area;
    // FindFirst and FindNext deliver their matches in this area, so it must be set before either
    // is called, and it is static so that it outlives the call.
    P.SetTransferArea(&area);
    static const char pattern[] = "C:\\PROBE\\*.DAT";
    int count = 0;
    uint16_t result = P.FindFirst(pattern, 0);
    report.Line("findfirst", result);
    // Points into the transfer area itself, so the name has to be reported before FindNext puts
    // the next match there.
    const char* found = reinterpret_cast<const char*>(area.Bytes + panelset::FindArea::NameOffset);
    report.Line("findfirst.name", std::string_view(found, std::string_view(found, 13).find('\0')));
    // The match from FindFirst is counted too: three files give two successful FindNext calls and
    // a third that ends the loop, whose code is reported as findnext.end.
    while (result == 0) {
        ++count;
        result = P.FindNext();
    }
    report.Line("find.count", count);
    report.Line("findnext.end", result);
    static const char nothing[] = "C:\\PROBE\\*.XYZ";
    report.Line("findfirst.none", P.FindFirst(nothing, 0));
}

void ReportEnvironment() {
    // The PATH variable, found by walking the block as the core does.
    uint16_t offset = 0;
    // The block is a run of NUL-terminated strings closed by an empty one, so a NUL where a name
    // should start ends the walk. The guard stops it after 200 strings if that end is never met.
    for (int guard = 0; guard < 200 && P.EnvironmentByte(offset) != 0; ++guard) {
        char name[6];
        // A string shorter than five bytes makes this read into the next one, which is harmless to
        // the comparison: the NUL between them can never match a letter of PATH=.
        for (int i = 0; i < 5; ++i) name[i] = static_cast<char>(P.EnvironmentByte(static_cast<uint16_t>(offset + i)));
        uint16_t end = offset;
        while (P.EnvironmentByte(end) != 0) ++end;
        if (std::string_view(name, 5) == "PATH=") {
            char value[128];
            uint16_t length = 0;
            for (uint16_t at = static_cast<uint16_t>(offset + 5); at < end && length < sizeof value; ++at) {
                value[length++] = static_cast<char>(P.EnvironmentByte(at));
            }
            report.Line("env.path", std::string_view(value, length));
        }
        // Steps over the NUL, to the next string or to the NUL that closes the block.
        offset = static_cast<uint16_t>(end + 1);
    }
    report.Line("env.past.end", P.EnvironmentByte(65535));
}

struct TrapResult {
    uint8_t Answer;
    uint16_t Bx, Cx, Dx, Ds, Es;
};

// Raises the critical-error interrupt itself, as DOS would during a disk
// call, with DI carrying the device error number in its low byte.
TrapResult RaiseCriticalError(uint16_t di) {
    // BX, CX and DX carry marker values into the interrupt so that the caller can tell whether the
    // handler preserved them. DS and ES are read straight after it, and ES is then restored from
    // the stack because the compiled code relies on it.
    TrapResult result{};
    uint16_t ax = 0x1A00, bx = 0x1234, cx = 0x5678, dx = 0x9ABC;
    uint16_t ds = 0, es = 0;
    asm volatile(
        "pushw %%es\n\t"
        "int $0x24\n\t"
        "movw %%ds, %4\n\t"
        "movw %%es, %5\n\t"
        "popw %%es"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=m"(ds), "=m"(es)
        : "D"(di)
        : "memory", "cc");
    // An int 24h handler gives its answer in AL; the rest of AX is dropped.
    result.Answer = static_cast<uint8_t>(ax);
    result.Bx = bx;
    result.Cx = cx;
    result.Dx = dx;
    result.Ds = ds;
    result.Es = es;
    return result;
}

// Asks DOS function 35h for vector 24h, which comes back in ES:BX, and packs it with the segment
// in the high word: 1234:0010 becomes 0x12340010. One comparison then covers both halves.
uint32_t CriticalErrorVector() {
    uint16_t segment, offset;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(segment), "=b"(offset)
                 : "a"(static_cast<uint16_t>(0x3524))
                 : "memory", "cc");
    return (static_cast<uint32_t>(segment) << 16) | offset;
}

void ReportTrap() {
    // Must be read before the first install, since both restore checks at the end compare against
    // it.
    const uint32_t original = CriticalErrorVector();
    uint16_t cs, ds;
    asm("movw %%cs, %0\n\tmovw %%ds, %1" : "=r"(cs), "=r"(ds));
    P.InstallDeviceTrap();
    const uint32_t installed = CriticalErrorVector();
    // The program's code lies in one segment, so a handler of its own has CS as its segment; the
    // second condition rules out a vector that was never changed.
    report.Line("trap.vector.ours", (installed >> 16) == cs && installed != original);
    report.Line("trap.pending.initial", P.PendingDeviceError());
    TrapResult first = RaiseCriticalError(0xAB02);  // high byte of DI is noise
    report.Line("trap.answer", first.Answer);
    report.Line("trap.pending", P.PendingDeviceError());
    report.Line("trap.registers.kept",
                first.Bx == 0x1234 && first.Cx == 0x5678 && first.Dx == 0x9ABC && first.Ds == ds && first.Es == ds);
    // Raised without clearing the first number, so the next line shows which of the two errors is
    // kept.
    RaiseCriticalError(12);
    report.Line("trap.pending.second", P.PendingDeviceError());
    // Installing again while installed clears the number but must not save
    // the trap itself as the vector to go back to.
    P.InstallDeviceTrap();
    report.Line("trap.pending.reinstalled", P.PendingDeviceError());
    P.RemoveDeviceTrap();
    report.Line("trap.vector.restored", CriticalErrorVector() == original);
    // A second removal has nothing left to undo and must leave the vector alone.
    P.RemoveDeviceTrap();
    report.Line("trap.vector.restored.twice", CriticalErrorVector() == original);
}

// BIOS function 05h of int 16h takes the scan code in CH and the character in CL. Its
// stored-or-full answer in AX is ignored.
void PushKey(uint16_t scanAndCharacter) {
    uint16_t ax = 0x0500;
    asm volatile("int $0x16" : "+a"(ax) : "c"(scanAndCharacter) : "memory", "cc");
}

void ReportKeyboard() {
    // Drains keys typed ahead, which would otherwise answer for the keys pushed below.
    while (P.KeyPressed()) {
    }
    report.Line("key.none", P.KeyPressed());
    PushKey(0x1E61);  // 'a'
    report.Line("key.ordinary", P.KeyPressed());
    report.Line("key.ordinary.removed", P.KeyPressed());
    PushKey(0x3B00);  // F1: a two-byte code
    // DOS hands over such a key as a zero and then the scan code. If KeyPressed took only the
    // zero, the scan code would still be waiting and the next call would report a key.
    report.Line("key.extended", P.KeyPressed());
    report.Line("key.extended.removed", P.KeyPressed());
    report.Line("pause.watched", P.PauseIsWatched());
}

void ReportClock() {
    panelset::ClockTime time{};
    panelset::CalendarDate date{};
    P.GetTime(&time);
    P.GetDate(&date);
    // The actual time differs from run to run, so only a range check is reported, which the host
    // can compare with a fixed value.
    report.Line("time.valid", time.Hour < 24 && time.Minute < 60 && time.Second < 60 && time.Hundredths < 100);
    report.Line("date.valid",
                date.Year >= 1980 && date.Month >= 1 && date.Month <= 12 && date.Day >= 1 && date.Day <= 31);
    // The clock must advance while it is polled with Idle in between: this is
    // how the pause measures its tenths of a second.
    panelset::ClockTime later{};
    int polls = 0;
    // Seconds are compared as well as hundredths, so a change is seen even if the hundredths
    // happen to match again. The poll limit keeps a stopped clock from hanging the probe and makes
    // the line below report 0.
    do {
        P.Idle();
        P.GetTime(&later);
        ++polls;
    } while (later.Hundredths == time.Hundredths && later.Second == time.Second && polls < 30000);
    report.Line("clock.advances", polls < 30000);
}

// Video memory of the text screen: B000h in the monochrome mode 7.
uint16_t TextSegment() { return PeekByte(0x40, 0x49) == 7 ? 0xB000 : 0xB800; }

// Rows and columns count from 1: row 25, column 80 is at (24 * 80 + 79) * 2 = 3998. The word has
// the character in its low byte and the attribute in its high byte, so 'A' with 0x1E reads 0x1E41.
uint16_t CellAt(uint8_t row, uint8_t column) {
    return PeekWord(TextSegment(), static_cast<uint16_t>(((row - 1) * 80 + (column - 1)) * 2));
}

void ReportScreen() {
    int16_t rows = 0;
    uint16_t flags = 0;
    P.QueryVideo(&rows, &flags);
    report.Line("video.rows", rows);
    report.Line("video.flags", flags);

    P.PutCell(1, 1, 'A', 0x1E);
    P.PutCell(25, 80, 'Z', 0x70);
    // Offset 4000 is the first word after 25 rows of 80 cells, where row 26, column 1 would land.
    // It is saved first because its content is unknown.
    const uint16_t beyond = PeekWord(TextSegment(), 4000);
    P.PutCell(26, 1, 'X', 0x4F);  // below the screen: ignored
    P.PutCell(1, 81, 'X', 0x4F);  // right of the screen: ignored
    P.PutCell(0, 1, 'X', 0x4F);
    report.Line("cell.first", CellAt(1, 1));
    report.Line("cell.last", CellAt(25, 80));
    // Without a column check, column 81 of row 1 would land on row 2, column 1; 0x4F58 is the 'X'
    // with its attribute.
    report.Line("cell.offscreen.ignored", PeekWord(TextSegment(), 4000) == beyond && CellAt(2, 1) != 0x4F58);

    // Rows 10 to 12 scroll: row 10 takes row 11's cells, row 12 is blanked.
    P.PutCell(10, 5, '1', 0x07);
    P.PutCell(11, 5, '2', 0x07);
    P.PutCell(12, 5, '3', 0x07);
    P.PutCell(13, 5, '4', 0x07);
    P.ScrollUp(10, 12, 0x1F);
    report.Line("scroll.row10", CellAt(10, 5));
    report.Line("scroll.row11", CellAt(11, 5));
    // Read at column 80 rather than 5 to show that the blanking, with attribute 0x1F, reaches the
    // right edge.
    report.Line("scroll.row12", CellAt(12, 80));
    report.Line("scroll.row13.kept", CellAt(13, 5));

    P.SetCursor(7, 33);
    // The BIOS data area counts rows and columns from 0, so one is added to match the numbers
    // given to SetCursor.
    report.Line("cursor.row", PeekByte(0x40, 0x51) + 1);
    report.Line("cursor.column", PeekByte(0x40, 0x50) + 1);
}

// The memory routines of the DOS runtime.  The sizes pass through a
// volatile so that the compiler cannot work the answers out itself.
volatile uint16_t runtimeSize = 6;

// Each step works on what the previous one left in the array, so their order matters. The moves
// give ABABCDEFIJ and then ABCDEFEFIJ; the fill and copy of three bytes each give ***xyzEFIJ.
void ReportRuntime() {
    char area[16] = "ABCDEFGHIJ";
    const uint16_t n = runtimeSize;
    __builtin_memmove(area + 2, area, n);  // overlapping, copying upwards
    report.Line("memmove.up", std::string_view(area, 10));
    __builtin_memmove(area, area + 2, n);  // overlapping, copying downwards
    report.Line("memmove.down", std::string_view(area, 10));
    __builtin_memset(area, '*', n / 2);
    __builtin_memcpy(area + 3, "xyz", n / 2);
    report.Line("memset.memcpy", std::string_view(area, 10));
    // 'a' is above '*' in the character set, so the comparison is positive and this line reports
    // 0.
    report.Line("memcmp.less", __builtin_memcmp("abc", area, n / 2) < 0 ? 1 : 0);
    report.Line("memcmp.equal", __builtin_memcmp(area + 3, "xyz", n / 2));
    // The length is 10 here, and 'z' sits at index 5.
    const void* found = __builtin_memchr(area, 'z', n + 4);
    report.Line("memchr.found", found ? static_cast<const char*>(found) - area : -1);
    report.Line("memchr.missing", __builtin_memchr(area, 'Q', n) == nullptr);
    // The pointer is volatile so that the length is really counted at run time.
    const char* volatile text = "PANELSET";
    report.Line("strlen", static_cast<int32_t>(__builtin_strlen(text)));
}

}  // namespace

extern "C" [[noreturn]] void panelset_dos_main() {
    ReportVersion();
    ReportCommandTail();
    ReportFiles();
    ReportLocation();
    ReportEnvironment();
    ReportTrap();
    ReportKeyboard();
    ReportClock();
    ReportScreen();
    ReportRuntime();
    // Stands last in the report, so its presence shows that every section before it ran through.
    report.Line("end", 1);
    static const char output[] = "PROBE.TXT";
    // Exit code 1 means the report could not be written; 7 marks a completed run and also shows
    // that a code other than zero gets through to the caller.
    if (!report.WriteTo(output)) ExitProcess(1);
    ExitProcess(7);
}
