/*
 * Prints the calling syntax on the console and then ends the process. The operation and status
 * names come from State's tables, so these must be loaded before the screen is drawn. The exit
 * code is whatever State.ExitCode holds on entry; nothing here sets it.
 */
#include "driver/usage_screen.h"

#include <initializer_list>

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

// The code indexes the table unchecked, so the caller keeps it below NameCount.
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
        // With seven names the rows start at 0, 2, 4 and 6. The last row holds 6 alone, and
        // without this test entry 7 would be read past the table.
        if (even + 1 < NameCount) PrintListEntry(even + 1, table);
        LineEnd();
    }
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
    PrintLines({
        "  PANELSET /N=1 /B=14400 /U=username /F=from field /O=1 /S=3 /Q"sv,
        ""sv,
        "/N=  ... node number (0-250)"sv,
        "/B=  ... valid baud rate.   If 0, then  LOCAL  is displayed."sv,
        "/U=  ... displayed in User field.  Maximum = 25 characters."sv,
        "/F=  ... displayed in From field.  Maximum = 30 characters."sv,
        "/O=  ... (0-6), specified node Operation:"sv,
    });
    SetColours(7, 0);
    PrintNameList(State.OperationNames);
    SetColours(15, 0);
    PrintLines({"/S=  ... (0-6), specified user Status field:"sv});
    SetColours(7, 0);
    PrintNameList(State.StatusNames);
    SetColours(15, 0);
    PrintLines({
        "/D   ... Deactivate NODE.  It will be removed from display."sv,
        "/Q   ... Quiet Mode -- NO SCREEN OUTPUT from PANELSET."sv,
        ""sv,
        "  All fields except NODE NUMBER are OPTIONAL, and may be used in combination."sv,
    });
    Platform->ExitProcess(State.ExitCode);
    // The function is declared noreturn, so control must not run off its end even if ExitProcess
    // comes back.
    for (;;) {
    }
}

}  // namespace panelset
