/*
 * Writes the help page and the version line to standard output and then ends the process. Both are
 * built in a PageWriter, which holds one line at a time, wraps it piece by piece and hands it to
 * the Platform when it is ended. The synopses, option lines and switch names come from
 * OptionTable, so a new row shows up without a change here; the rest is fixed text. A failed write
 * is remembered in the writer and stops further output, and EndAfterWriting turns it into the exit
 * code.
 */
#include "driver/help_page.h"

#include "dos/handle_service.h"
#include "driver/option_table.h"
#include "errors/failure_report.h"
#include "nodefile/name_tables.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"
#include "state/version.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// Applied by PageWriter::Piece alone: prefixes and text passed to Fixed are not measured, so their
// line breaks must be kept within the width by hand.
constexpr uint16_t PageWidth = 79;
constexpr uint8_t WordsColumn = 22;  // where an option's words begin
constexpr uint8_t SynopsisColumn = 16;

// The last line introduces the paragraph that WriteDosStyleRules prints, so the two must stay
// together in PrintHelpPage.
constexpr std::string_view TextRules =
    "--opt VALUE and --opt=VALUE are the same, and -- ends the options.  A text\n"
    "is stored as given: case, \"/\", \"=\", blanks and quotes included; an empty\n"
    "one blanks the field, and one longer than the field is cut to its length.\n"
    "It is stored in code page 437, and a character that code page 437 lacks is\n"
    "stored as \"?\" (a line on standard error says so).  Numbers are whole\n"
    "decimal numbers.\n"
    "\n"
    "DOS-style command line, as PANELSET.COM takes it under DOS:\n"sv;

constexpr std::string_view ResponseAndList =
    "  @FILE takes the last line of FILE that holds /N=, its case kept.\n"
    "  /L alone lists every node, /L /J as JSON; /? shows the usage screen.\n"
    "\n"sv;

constexpr std::string_view ExitCodes =
    "Exit codes:\n"
    "  0  the node was updated, the list written, or help shown\n"
    "  1  a fatal error: shown on the screen and on standard error, and in most\n"
    "     cases logged to PANELSET.ERR in the current directory\n"
    "  2  an unusable command line\n"
    "  3  the node must first be set up by the host\n"
    "\n"sv;

// Lines of at most PageWidth characters, filled word by word; a line that
// is continued starts at the paragraph's indent.
struct PageWriter {
    Text Line{};
    uint8_t Indent = 0;
    bool AtStart = true;  // nothing but the indent or a prefix yet
    // Zero while writes succeed; the first failure stays here and later lines are dropped.
    uint16_t Outcome = 0;

    // Replaces whatever the buffer holds without writing it, so a line in progress needs End
    // first. A prefix already past `column` gets no padding.
    void Begin(std::string_view prefix, uint8_t indent, uint8_t column = 0) {
        Line.Assign(prefix);
        while (Line.Length < column) Line.AppendByte(' ');
        Indent = indent;
        AtStart = true;
    }
    // The line is handed over without a line ending of its own. With nothing in the buffer the
    // length is 0, which PrintHelpPage uses for a blank line.
    void End() {
        if (Outcome == 0) Outcome = Platform->WriteStandardOutput(Line.Bytes, Line.Length);
        Line.Clear();
        AtStart = true;
    }
    // A piece never broken, after `blanks` blanks where it joins a line.
    void Piece(std::string_view piece, size_t blanks = 1) {
        // Exactly 79 characters still fit: at length 70, one blank and a piece of 8 stay, a piece
        // of 9 moves down. At the start of a line there is no check, so an overlong piece runs
        // past the width instead of leaving an empty line before it.
        if (!AtStart && Line.Length + blanks + piece.size() > PageWidth) {
            End();
            while (Line.Length < Indent) Line.AppendByte(' ');
        } else if (!AtStart) {
            for (size_t i = 0; i < blanks; ++i) Line.AppendByte(' ');
        }
        Line.Append(piece);
        AtStart = false;
    }
    // Words broken at blanks, after one blank; the blanks between two words
    // are kept.
    void Words(std::string_view words) {
        size_t at = 0;
        while (at < words.size()) {
            size_t start = at;
            while (start < words.size() && words[start] == ' ') ++start;
            size_t end = start;
            while (end < words.size() && words[end] != ' ') ++end;
            // The first word is joined by one blank whatever precedes it; after that the gap is
            // measured, so the two blanks in "case.  A" survive unless the line wraps there.
            // Trailing blanks give no piece, and the loop ends.
            if (end > start) Piece(Head(Tail(words, start), end - start), at == 0 ? 1 : start - at);
            at = end;
        }
    }
    // Lines written as they stand, each ended by a line feed.
    void Fixed(std::string_view lines) {
        while (!lines.empty()) {
            size_t end = lines.find('\n');
            Line.Assign(Head(lines, end));
            End();
            // The test for npos matters: npos + 1 wraps to 0, and a text without a final line feed
            // would be written over and over.
            lines = end == std::string_view::npos ? std::string_view{} : Tail(lines, end + 1);
        }
    }
};

void AppendLower(Text& text, std::string_view value) {
    for (char c : value) text.AppendByte(static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
}

// "--node N" or "[--baud N]"; "/N=n" or "[/B=n]" for the DOS-style line.
void AppendSynopsisPiece(Text& piece, const OptionRow& row, bool dosStyle) {
    bool required = (row.Use & LeadsTheLine) != 0;
    if (!required) piece.AppendByte('[');
    if (dosStyle) {
        piece.Append(row.DosSwitch);
        // "/N=" takes one node only.
        AppendLower(piece, ValueName(row.Kind == OptionKind::NodeList ? OptionKind::Number : row.Kind));
    } else {
        piece.Append(row.Long);
        if (TakesValue(row)) {
            piece.AppendByte(' ');
            piece.Append(ValueName(row.Kind));
        }
    }
    if (!required) piece.AppendByte(']');
}

// One run's line: its leading option first, then the rest in table order.
void WriteSynopsis(PageWriter& page, std::string_view prefix, uint8_t use, bool dosStyle) {
    page.Begin(prefix, SynopsisColumn);
    for (bool leading : {true, false})
        for (const OptionRow& row : OptionTable()) {
            // `use` is a mask, and the second test lets a matching row through in just one of the
            // two passes.
            if ((row.Use & use) == 0 || ((row.Use & LeadsTheLine) != 0) != leading) continue;
            if (dosStyle && row.DosSwitch.empty()) continue;
            Text piece;
            piece.Clear();
            AppendSynopsisPiece(piece, row, dosStyle);
            // Passed whole, so an option is not parted from its value name or bracket at a line
            // end.
            page.Piece(piece.View());
        }
    page.End();
}

// Number, name and comma form one piece, which keeps a code beside its name when the list wraps.
// Any list other than Operations is read as status names, so the caller must rule out None.
void WriteNames(PageWriter& page, NameList names) {
    for (int16_t code = 0; code < NameCount; ++code) {
        Text entry;
        entry.Clear();
        entry.AppendDecimal(static_cast<uint32_t>(code));
        entry.AppendByte(' ');
        entry.Append(names == NameList::Operations ? OperationName(code) : StatusName(code));
        if (code + 1 < NameCount) entry.AppendByte(',');
        page.Piece(entry.View());
    }
}

// "  -n, --node N        node number, 0 to 250 (needed for an update)"
void WriteOptionLine(PageWriter& page, const OptionRow& row) {
    Text head;
    head.Assign(row.Short != 0 ? "  -"sv : "     "sv);  // a long option alone stands under the others
    if (row.Short != 0) {
        head.AppendByte(static_cast<uint8_t>(row.Short));
        head.AppendByte(',');
    }
    head.AppendByte(' ');
    head.Append(row.Long);
    if (TakesValue(row)) {
        head.AppendByte(' ');
        head.Append(ValueName(row.Kind));
    }
    // At least two blanks must separate the option from its words: a head of 20 characters still
    // shares the line, one of 21 is written alone and the words start below it. "  -n, --node N"
    // has 14 and is padded by 8.
    if (head.Length + 2 > WordsColumn) {
        page.Begin(head.View(), WordsColumn);
        page.End();
        head.Clear();
    }
    page.Begin(head.View(), WordsColumn, WordsColumn);
    Text words;
    words.Clear();
    AppendWords(words, row.HelpWords, row);
    page.Words(words.View());
    // The names carry on in the same paragraph, so they wrap under the words at WordsColumn.
    if (row.Names != NameList::None) WriteNames(page, row.Names);
    page.End();
}

// "The switches /N= /B= ... stand in any order", the flags named as they
// count: wherever they stand.
void WriteDosStyleRules(PageWriter& page) {
    page.Begin("  "sv, 2);
    page.Words("The switches"sv);
    for (const OptionRow& row : OptionTable())
        if (!row.DosSwitch.empty() && (row.Use & UsedInUpdate) != 0) page.Piece(row.DosSwitch);
    page.Words("stand in any order and letters are made upper case.  A value runs to the next \"/\", and"sv);
    bool first = true;
    // A second pass picks the switches without a value, since these are the ones found even inside
    // another switch's text. `first` keeps "and" between them and not before the first.
    for (const OptionRow& row : OptionTable()) {
        if (row.DosSwitch.empty() || (row.Use & UsedInUpdate) == 0 || TakesValue(row)) continue;
        if (!first) page.Words("and"sv);
        page.Piece(row.DosSwitch);
        first = false;
    }
    page.Words(
        "count wherever they stand: a user text AC/DC would take the node off the display.  Use the "
        "options above for texts that may hold \"/\"."sv);
    page.End();
}

[[noreturn]] void EndAfterWriting(PageWriter& page, uint8_t what) {
    // Flushing can fail too, so its result counts as a write's; an earlier failure is kept and the
    // flush skipped.
    if (page.Outcome == 0) page.Outcome = Platform->FlushStandardOutput();
    State.ExitCode = ExitHelpGiven;
    if (page.Outcome != 0) {
        State.ExitCode = ExitFatalError;
        // The failed call is recorded in State before the report, which is itself given no failure
        // number.
        State.FileCall = what;
        State.CallFailure = DosCallOutcome(page.Outcome);
        ExplainFatalFailure(FailureNone);
    }
    Platform->ExitProcess(State.ExitCode);
    // The function is declared noreturn, so control must not run off its end even if ExitProcess
    // came back.
    for (;;) {
    }
}

}  // namespace

void PrintHelpPage() {
    PageWriter page;
    page.Begin("panelset "sv, 0);
    // Appended straight to the line, bypassing Piece, so the title is not wrapped.
    page.Line.Append(ProgramVersion);
    page.Line.Append(" - change one node's entry in a Wildcat! 4.x host's NODEINFO.DAT"sv);
    page.End();
    // The buffer is empty after the first End, so this one writes the blank line under the title.
    page.End();
    WriteSynopsis(page, "Usage: panelset "sv, UsedInUpdate, false);
    WriteSynopsis(page, "       panelset "sv, UsedInList, false);
    WriteSynopsis(page, "       panelset "sv, UsedInWhere, false);
    WriteSynopsis(page, "       panelset "sv, UsedInUpdate, true);
    page.Fixed("       panelset @FILE\n"sv);
    WriteSynopsis(page, "       panelset "sv, UsedInList, true);
    page.Fixed("\nOptions, when the first argument begins with \"-\":\n"sv);
    for (const OptionRow& row : OptionTable()) WriteOptionLine(page, row);
    page.Fixed(TextRules);
    WriteDosStyleRules(page);
    page.Fixed(ResponseAndList);
    page.Fixed(Platform->HostText(HostTextDrives));
    page.Fixed(ExitCodes);
    page.Fixed(Platform->HostText(HostTextManual));
    EndAfterWriting(page, FileCallHelpOutput);
}

void PrintVersionLine() {
    PageWriter page;
    page.Begin("panelset "sv, 0);
    page.Line.Append(ProgramVersion);
    page.End();
    EndAfterWriting(page, FileCallVersionOutput);
}

}  // namespace panelset
