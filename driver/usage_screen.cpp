#include "driver/usage_screen.h"

#include <initializer_list>

#include "driver/option_table.h"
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

void PrintListEntry(int code, const Text* table) {
    PrintNumber(code);
    Print(" - "sv);
    Print(table[code].View());
}

// Two entries a row: even codes from column 10, odd codes from column 40.
void PrintNameList(const Text* table) {
    for (int even = 0; even < NameCount; even += 2) {
        Print("         "sv);
        PrintListEntry(even, table);
        AdvanceToColumn(40);
        if (even + 1 < NameCount) PrintListEntry(even + 1, table);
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
    PrintNameList(row.Names == NameList::Operations ? State.OperationNames : State.StatusNames);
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
    for (;;) {
    }
}

}  // namespace panelset
