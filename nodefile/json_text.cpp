/*
 * Builds the JSON object of a node record byte by byte in a caller's JsonText and compares two
 * records member by member. All output passes through the single-byte PutJson, the one place that
 * watches the room in the buffer. NodeMemberDiffers follows the same width cuts and null names as
 * PutJsonNode, so it reports a difference just where the written values would differ. A change to
 * how a member is written therefore has to be made in both.
 */
#include "nodefile/json_text.h"

#include "nodefile/name_tables.h"
#include "nodefile/node_layout.h"
#include "state/code_page_437.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

// Indexed by NodeMember, so the order must match that enum. PutJsonNode spells the same names in
// its literals; a renamed member has to change in both places.
constexpr std::string_view MemberNames[NodeMemberCount] = {
    "node"sv,      "on_display"sv,     "baud"sv,   "user"sv,        "from"sv,
    "operation"sv, "operation_name"sv, "status"sv, "status_name"sv,
};

void PutEscape(JsonText& json, char16_t character) {
    constexpr std::string_view HexDigits = "0123456789ABCDEF"sv;
    PutJson(json, "\\u"sv);
    for (int shift = 12; shift >= 0; shift -= 4)
        PutJson(json, static_cast<uint8_t>(HexDigits[(character >> shift) & 0xF]));
}

// A code the vocabulary has no word for is null, not a made-up name.
bool HasName(uint8_t code) { return code < NameCount; }

void PutName(JsonText& json, uint8_t code, std::string_view (*name)(int16_t)) {
    if (HasName(code)) PutJsonString(json, name(code));
    else PutJson(json, "null"sv);
}

// Two unknown codes, say 9 and 12, are both written as null, so their names are equal although the
// codes differ.
bool SameName(uint8_t a, uint8_t b) { return a == b || (!HasName(a) && !HasName(b)); }

}  // namespace

std::string_view NodeMemberName(uint8_t member) { return MemberNames[member]; }

void PutJson(JsonText& json, uint8_t byte) {
    // Room is made only when a further byte arrives, so the last piece stays in Bytes for the
    // caller to send.
    if (json.Length == sizeof json.Bytes) {
        if (json.Spill == nullptr) RaiseFailure(FailureOutOfTextSpace);
        json.Spill(json.Bytes, json.Length);
        json.Length = 0;
    }
    json.Bytes[json.Length++] = byte;
}

void PutJson(JsonText& json, std::string_view text) {
    for (char c : text) PutJson(json, static_cast<uint8_t>(c));
}

void PutJsonNumber(JsonText& json, uint32_t value) {
    // Ten digits hold the largest value, 4294967295. They are gathered lowest first and written
    // backwards, and the do loop gives 0 its one digit.
    char digits[10];
    uint16_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) PutJson(json, static_cast<uint8_t>(digits[--count]));
}

void PutJsonString(JsonText& json, std::string_view cp437) {
    PutJson(json, '"');
    for (char c : cp437) {
        // Where char is signed, 0x82 would be negative and land in the control-byte branch without
        // this cast.
        uint8_t byte = static_cast<uint8_t>(c);
        if (byte >= 128) PutEscape(json, Cp437Glyph(byte));
        else if (byte < 32 || byte == 127) PutEscape(json, byte);
        else if (byte == '"' || byte == '\\') {
            PutJson(json, '\\');
            PutJson(json, byte);
        } else PutJson(json, byte);
    }
    PutJson(json, '"');
}

void PutJsonNode(JsonText& json, int16_t node, const NodeFields& fields, bool onDisplay) {
    PutJson(json, "{\"node\":"sv);
    // The node must not be negative: -1 would be written as 4294967295.
    PutJsonNumber(json, static_cast<uint32_t>(node));
    PutJson(json, onDisplay ? ",\"on_display\":true"sv : ",\"on_display\":false"sv);
    PutJson(json, ",\"baud\":"sv);
    PutJsonNumber(json, fields.Baud);
    PutJson(json, ",\"user\":"sv);
    PutJsonString(json, Head(fields.User.View(), UserTextWidth));
    PutJson(json, ",\"from\":"sv);
    PutJsonString(json, Head(fields.From.View(), FromTextWidth));
    PutJson(json, ",\"operation\":"sv);
    PutJsonNumber(json, fields.Operation);
    PutJson(json, ",\"operation_name\":"sv);
    PutName(json, fields.Operation, OperationName);
    PutJson(json, ",\"status\":"sv);
    PutJsonNumber(json, fields.Status);
    PutJson(json, ",\"status_name\":"sv);
    PutName(json, fields.Status, StatusName);
    PutJson(json, '}');
}

bool NodeMemberDiffers(uint8_t member, const NodeFields& a, bool aOnDisplay, const NodeFields& b, bool bOnDisplay) {
    switch (member) {
    case MemberOnDisplay: return aOnDisplay != bOnDisplay;
    case MemberBaud: return a.Baud != b.Baud;
    case MemberUser: return Head(a.User.View(), UserTextWidth) != Head(b.User.View(), UserTextWidth);
    // A change past the shown width, in the 23rd character for instance, is no difference.
    case MemberFrom: return Head(a.From.View(), FromTextWidth) != Head(b.From.View(), FromTextWidth);
    case MemberOperation: return a.Operation != b.Operation;
    case MemberOperationName: return !SameName(a.Operation, b.Operation);
    case MemberStatus: return a.Status != b.Status;
    case MemberStatusName: return !SameName(a.Status, b.Status);
    default: return false;
    }
}

}  // namespace panelset
