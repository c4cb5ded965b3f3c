/*
 * Draws the help for the DOS-style line and ends the process. ShowUsage walks the option table, so
 * a row with usage words appears here without a change to this code. PrintSwitchLine writes one
 * row and, where the row asks for it, the code names below it. The console's current colour is
 * shared state: a helper that changes it has to set it back for the next row.
 */
#include "driver/usage_screen.h"

#include <initializer_list>

#include "driver/option_table.h"
#include "nodefile/name_tables.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

void PrintLines(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) {
        Print(line);
        LineEnd();
    }
}

void PrintListEntry(int code, std::string_view (*nameOf)(int16_t code)) {
    PrintNumber(code);
    Print(" - "sv);
    Print(nameOf(static_cast<int16_t>(code)));
}

// Two entries a row: even codes from column 10, odd codes from column 40.
void PrintNameList(std::string_view (*nameOf)(int16_t code)) {
    for (int even = 0; even < NameCount; even += 2) {
        Print("         "sv);
        PrintListEntry(even, nameOf);
        AdvanceToColumn(40);
        // With codes 0 to 6 the last row holds 6 alone; without this test it would also show "7 -
        // Unknown".
        if (even + 1 < NameCount) PrintListEntry(even + 1, nameOf);
        LineEnd();
    }
}

// "/N=  ... " and the row's words; the codes' names in grey after them.
void PrintSwitchLine(const OptionRow& row) {
    Text line;
    line.Assign(row.DosSwitch);
    while (line.Length < 5) line.AppendByte(' ');
    line.Append("... "sv);
    AppendWords(line, row.UsageWords, row);
    PrintLines({line.View()});
    if (row.Names == NameList::None) return;
    SetColours(7, 0);
    PrintNameList(row.Names == NameList::Operations ? OperationName : StatusName);
    SetColours(15, 0);
}

}  // namespace

void ShowUsage() {
    ClearWindow();
    SetColours(0, 7);
    MoveTo(3, 1);
    Print(" PANELSET Calling Syntax: "sv);
    SetColours(15, 0);
    LineEnd();
    LineEnd();
    PrintLines({"  PANELSET /N=1 /B=14400 /U=username /F=from field /O=1 /S=3 /Q"sv, ""sv});
    for (const OptionRow& row : OptionTable())
        if (!row.UsageWords.empty()) PrintSwitchLine(row);
    PrintLines({
        ""sv,
        "  All fields except NODE NUMBER are OPTIONAL, and may be used in combination."sv,
    });
    Platform->ExitProcess(State.ExitCode);
    // The function is declared [[noreturn]], so control must not run off its end even if
    // ExitProcess came back.
    for (;;) {
    }
}

}  // namespace panelset
