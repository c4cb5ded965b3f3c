// The node list as one JSON document (RFC 8259) for scripts and web pages:
// the same records as the table, read the same way, written as data.  The
// document is plain ASCII and loses nothing: a text byte of code page 437
// beyond ASCII becomes the \u escape of the character the PC shows for it
// (all of them lie in Unicode's basic plane, so one escape is enough), a
// control byte the \u escape of its own value.
#include "nodefile/name_tables.h"
#include "nodefile/node_layout.h"
#include "nodefile/node_list.h"
#include "platform/platform.h"
#include "state/code_page_437.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// The longest node line, every text byte escaped in six characters and the
// widest numbers and names, is 450 bytes.
constexpr uint16_t LineCapacity = LongestStandardOutputLine;

struct JsonLine {
    uint8_t Bytes[LineCapacity];
    uint16_t Length;
    bool IsNode;  // a node's object, which a following node separates by a comma
};

// One line is held back until the next record is known, so that the comma
// goes only between two nodes and an empty list still reads "nodes":[].
JsonLine Pending;

void Put(uint8_t byte) {
    if (Pending.Length == LineCapacity) RaiseFailure(FailureOutOfTextSpace);
    Pending.Bytes[Pending.Length++] = byte;
}

void Put(std::string_view text) {
    for (char c : text) Put(static_cast<uint8_t>(c));
}

void PutNumber(uint32_t value) {
    char digits[10];
    Put(std::string_view(digits, DecimalDigits(value, digits)));
}

void PutEscape(char16_t character) {
    constexpr std::string_view HexDigits = "0123456789ABCDEF"sv;
    Put("\\u"sv);
    for (int shift = 12; shift >= 0; shift -= 4) Put(static_cast<uint8_t>(HexDigits[(character >> shift) & 0xF]));
}

void PutString(std::string_view text) {
    Put('"');
    for (char c : text) {
        uint8_t byte = static_cast<uint8_t>(c);
        if (byte >= 128) PutEscape(Cp437Glyph(byte));
        else if (byte < 32 || byte == 127) PutEscape(byte);
        else if (byte == '"' || byte == '\\') {
            Put('\\');
            Put(byte);
        } else Put(byte);
    }
    Put('"');
}

// A code the vocabulary has no word for is null, not a made-up name.
void PutName(uint8_t code, std::string_view (*name)(int16_t)) {
    if (code < NameCount) PutString(name(code));
    else Put("null"sv);
}

void WritePending() { WriteListLine(Pending.Bytes, Pending.Length); }

void BeginDocument(std::string_view heading) {
    Pending.Length = 0;
    Pending.IsNode = false;
    Put("{\"heading\":"sv);
    PutString(heading);
    Put(",\"nodes\":["sv);
}

void AddNode(int16_t node, const NodeFields& fields, bool onDisplay) {
    if (Pending.IsNode) Put(',');
    WritePending();
    Pending.Length = 0;
    Pending.IsNode = true;
    Put("{\"node\":"sv);
    PutNumber(static_cast<uint32_t>(node));
    Put(onDisplay ? ",\"on_display\":true"sv : ",\"on_display\":false"sv);
    Put(",\"baud\":"sv);
    PutNumber(fields.Baud);
    Put(",\"user\":"sv);
    PutString(Head(fields.User.View(), UserTextWidth));
    Put(",\"from\":"sv);
    PutString(Head(fields.From.View(), FromTextWidth));
    Put(",\"operation\":"sv);
    PutNumber(fields.Operation);
    Put(",\"operation_name\":"sv);
    PutName(fields.Operation, OperationName);
    Put(",\"status\":"sv);
    PutNumber(fields.Status);
    Put(",\"status_name\":"sv);
    PutName(fields.Status, StatusName);
    Put('}');
}

void EndDocument() {
    if (Pending.IsNode) {
        WritePending();
        Pending.Length = 0;
    }
    Put("]}"sv);
    WritePending();
}

}  // namespace

const ListWriter JsonListWriter = {
    .Begin = BeginDocument,
    .Node = AddNode,
    .End = EndDocument,
};

}  // namespace panelset
