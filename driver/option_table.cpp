/*
 * Describes the command-line options in one constant table and gives access to it. A row holds an
 * option's spellings, the kind of value it takes, its limit, the runs it is used in and its help
 * words. OptionTable hands out all rows in table order, and RowOf finds the row of one request
 * field. ValueName and AppendWords turn a row into help text, so the limits shown there come from
 * the rows themselves. Nothing here changes during a run, so the functions can be called in any
 * order.
 */
#include "driver/option_table.h"

namespace panelset {

namespace {

// The highest operation and status code: each code has its name.
constexpr int16_t HighestCode = NameCount - 1;
// Held in 32 bits, because 65535 does not fit int16_t.
constexpr int32_t HighestBaud = 65535;

// PANELSET.COM has no help page, and no room for its words.
#ifdef PANELSET_WITHOUT_HELP_PAGE
#define HelpWords(words) ""
#else
// In the other branch the preprocessor drops the argument, so the words take no space in the
// program while the rows keep their shape. The macro has one parameter: several adjacent literals
// may be passed, but a comma outside the quotes would break the row.
#define HelpWords(words) words
#endif

// A new option is a row here, its field in RequestField and NodeRequest; a
// new list format is a row of OptionKind::Format that names it.
constexpr OptionRow Rows[] = {
    {NodeField, OptionKind::NodeList, "/N=", "--node", 'n', HighestNode, UsedInUpdate | LeadsTheLine | ChangesTheNode,
     NameList::None, "node number (0-#)", HelpWords("node number 0 to #, or a list such as 1-8,12")},
    {AllField, OptionKind::Flag, "", "--all", 'a', 0, UsedInUpdate | ChangesTheNode, NameList::None, "",
     HelpWords("every node the file holds, in place of --node")},
    {BaudField, OptionKind::Number, "/B=", "--baud", 'b', HighestBaud, UsedInUpdate | ChangesTheNode, NameList::None,
     "valid baud rate.   If 0, then  LOCAL  is displayed.", HelpWords("baud rate, 0 to #; 0 shows LOCAL")},
    {UserField, OptionKind::Text, "/U=", "--user", 'u', UserTextWidth, UsedInUpdate | ChangesTheNode, NameList::None,
     "displayed in User field.  Maximum = # characters.", HelpWords("user text; at most # characters are stored")},
    {FromField, OptionKind::Text, "/F=", "--from", 'f', FromTextWidth, UsedInUpdate | ChangesTheNode, NameList::None,
     "displayed in From field.  Maximum = # characters.", HelpWords("from text; at most # characters are stored")},
    {OperationField, OptionKind::Number, "/O=", "--operation", 'o', HighestCode, UsedInUpdate | ChangesTheNode,
     NameList::Operations, "(0-#), specified node Operation:", HelpWords("node operation, 0 to #:")},
    {StatusField, OptionKind::Number, "/S=", "--status", 's', HighestCode, UsedInUpdate | ChangesTheNode,
     NameList::Statuses,
     "(0-#), specified user Status field:", HelpWords("user status, 0 to # (kept only while Online):")},
    {DeactivateField, OptionKind::Flag, "/D", "--deactivate", 'd', 0, UsedInUpdate | ChangesTheNode, NameList::None,
     "Deactivate NODE.  It will be removed from display.",
     HelpWords("clear the node's fields and take it off the display")},
    {QuietField, OptionKind::Flag, "/Q", "--quiet", 'q', 0, UsedInUpdate | UsedInList | UsedInWhere, NameList::None,
     "Quiet Mode -- NO SCREEN OUTPUT from PANELSET.", HelpWords("no screen output unless something goes wrong")},
    {ListField, OptionKind::Flag, "/L", "--list", 'l', 0, UsedInList | LeadsTheLine, NameList::None, "",
     HelpWords("every node on standard output; changes nothing")},
    {FormatField, OptionKind::Format, "/J", "--json", 'j', 0, UsedInList, NameList::None, "",
     HelpWords("with --list: the list as a JSON document"), &JsonFormat},
    {WatchField, OptionKind::Flag, "", "--watch", 'w', 0, UsedInList, NameList::None, "",
     HelpWords("with --list: the list, then each change as it comes, until Ctrl-C (with --json one JSON value a "
               "line, with --node N that node alone)")},
    {IntervalField, OptionKind::Seconds, "", "--interval", 0, 3600, UsedInList, NameList::None, "",
     HelpWords(
         "with --watch: a look every SECONDS (fractions too, at most #) instead of the system's notice of a write")},
    {BbsField, OptionKind::Folder, "", "--bbs", 'C', 0, UsedInUpdate | UsedInList | UsedInWhere, NameList::None, "",
     HelpWords("run as if started in DIR")},
    {LogField, OptionKind::File, "", "--log", 0, 0, UsedInUpdate | UsedInList | UsedInWhere, NameList::None, "",
     HelpWords("failure entries to FILE, not PANELSET.ERR")},
    {WhereField, OptionKind::Flag, "", "--where", 0, 0, UsedInWhere | LeadsTheLine, NameList::None, "",
     HelpWords("where each file is, and whence its name")},
    {NoField, OptionKind::Help, "", "--help", 'h', 0, UsedAlone, NameList::None, "", HelpWords("this help")},
    {NoField, OptionKind::Version, "", "--version", 'V', 0, UsedAlone, NameList::None, "", HelpWords("the version")},
};

}  // namespace

// The span refers to the constant table itself, so it and the rows reached through it stay valid
// for the whole run.
std::span<const OptionRow> OptionTable() { return Rows; }

// The first match wins. --help and --version share NoField, so a search for that field finds only
// the --help row; these two have to be told apart by their OptionKind.
const OptionRow& RowOf(RequestField field) {
    for (const OptionRow& row : Rows)
        if (row.Field == field) return row;
    return Rows[0];  // unreached: each field has its row
}

// The placeholder that stands for an option's value in help text. The views point to literals and
// outlive the call.
std::string_view ValueName(OptionKind kind) {
    switch (kind) {
    case OptionKind::Number: return "N";
    case OptionKind::Text: return "TEXT";
    case OptionKind::Folder: return "DIR";
    case OptionKind::File: return "FILE";
    case OptionKind::NodeList: return "LIST";
    case OptionKind::Seconds: return "SECONDS";
    // Flags, formats, help and version take no value and get an empty view. A new kind that does
    // take one needs its own case above, or it ends here without a word from the compiler.
    default: return {};
    }
}

// Adds to what the text already holds. With the row of --baud, "0 to #" becomes "0 to 65535"; with
// that of --interval, "at most #" becomes "at most 3600".
void AppendWords(Text& text, std::string_view words, const OptionRow& row) {
    for (char c : words) {
        // Each # is replaced, so help words cannot show the sign itself, and in a row whose limit
        // is 0 it would read as 0. The cast needs a limit that is not negative: -1 would appear as
        // 4294967295.
        if (c == '#') text.AppendDecimal(static_cast<uint32_t>(row.Limit));
        else text.AppendByte(static_cast<uint8_t>(c));
    }
}

}  // namespace panelset
