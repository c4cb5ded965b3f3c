#include "nodefile/node_list_json.h"

#include "nodefile/name_tables.h"
#include "nodefile/node_list.h"
#include "platform/platform.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// What the PC shows for bytes 128 to 255: all of it lies in Unicode's basic
// plane, so one \uXXXX escape is enough for every byte.
constexpr uint16_t HighCharacters[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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

void PutEscape(uint16_t character) {
    constexpr std::string_view HexDigits = "0123456789ABCDEF"sv;
    Put("\\u"sv);
    for (int shift = 12; shift >= 0; shift -= 4) Put(static_cast<uint8_t>(HexDigits[(character >> shift) & 0xF]));
}

void PutString(std::string_view text) {
    Put('"');
    for (char c : text) {
        uint8_t byte = static_cast<uint8_t>(c);
        if (byte >= 128) PutEscape(HighCharacters[byte - 128]);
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

}  // namespace

void BeginJsonList() {
    Pending.Length = 0;
    Pending.IsNode = false;
    Put("{\"heading\":"sv);
    PutString(State.Config.HeadingText.View());
    Put(",\"nodes\":["sv);
}

void AddJsonNode(int16_t node, const NodeFields& fields, bool onDisplay) {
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

void EndJsonList() {
    if (Pending.IsNode) {
        WritePending();
        Pending.Length = 0;
    }
    Put("]}"sv);
    WritePending();
}

}  // namespace panelset
