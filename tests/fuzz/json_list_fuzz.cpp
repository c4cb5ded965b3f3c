// The JSON node list over any NODEINFO.DAT and any heading: the run lists
// with exit code 0, the document is plain ASCII JSON (RFC 8259, read here
// by a strict reader of its own), holds exactly the heading and one object
// per whole node record with its members in order, and gives back every
// byte of every field: each text decodes, character by character through
// code page 437, to the bytes the file holds.
//
// Input: one byte h, then h % 31 bytes of heading, then NODEINFO.DAT.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nodefile/node_layout.h"
#include "state/program_state.h"
#include "state/code_page_437.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/bbs_fixtures.h"

namespace panelset::fuzz {
namespace {

// For an object, Names[i] belongs to Items[i], so the two vectors must grow together. Both keep
// document order and repeated names, which lets the checks below notice a member that is doubled
// or out of place. An array leaves Names empty.
struct JsonValue {
    enum Kind { Null, False, True, Number, String, Array, Object } Type = Null;
    std::string Text;                // a number as written; a string in code page 437
    std::vector<JsonValue> Items;    // an array's items, or an object's values
    std::vector<std::string> Names;  // an object's member names, in order
};

// A strict reader: anything RFC 8259 does not allow is a finding.  A string
// comes back in code page 437, so that a character the code page lacks is
// a finding as well.
class JsonReader {
public:
    // Only a reference is kept, so the text must outlive the reader.
    explicit JsonReader(const std::string& text) : text_(text) {}

    // Reads one value and then demands the end of the text. This also catches what a value reader
    // leaves behind, such as the x of "truex".
    JsonValue Document() {
        JsonValue value = Value();
        SkipBlanks();
        Expect(at_ == text_.size(), "the document goes on after its value");
        return value;
    }

private:
    const std::string& text_;
    // Index of the next unread character. It never passes the end, because each step forward
    // follows a check that a character is there.
    size_t at_ = 0;

    // Running out of text here is a finding, so this is for places where the value cannot be
    // complete yet. Where the text may properly end, as after a number's last digit, the callers
    // compare at_ with the size themselves.
    char Peek() {
        Expect(at_ < text_.size(), "the document ends inside a value");
        return text_[at_];
    }
    char Take() {
        char c = Peek();
        ++at_;
        return c;
    }
    void SkipBlanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }
    void Word(const char* word) {
        for (const char* c = word; *c; ++c) Expect(Take() == *c, "a misspelt true, false or null");
    }

    // Chooses the reader by the first character without taking it, so each reader consumes its own
    // opening character.
    JsonValue Value() {
        SkipBlanks();
        JsonValue value;
        switch (Peek()) {
        case '{': ReadObject(value); break;
        case '[': ReadArray(value); break;
        case '"': value.Type = JsonValue::String, value.Text = ReadString(); break;
        case 't': Word("true"), value.Type = JsonValue::True; break;
        case 'f': Word("false"), value.Type = JsonValue::False; break;
        case 'n': Word("null"), value.Type = JsonValue::Null; break;
        // Every other character lands here, stray commas and brackets included. ReadNumber's
        // demand for a digit turns those into findings.
        default: value.Type = JsonValue::Number, value.Text = ReadNumber(); break;
        }
        return value;
    }

    void ReadObject(JsonValue& value) {
        value.Type = JsonValue::Object;
        Take();
        SkipBlanks();
        // An empty object is accepted only here, before the loop. After a comma the loop insists
        // on a name, so {"a":1,} is a finding.
        if (Peek() == '}') return void(Take());
        for (;;) {
            SkipBlanks();
            Expect(Peek() == '"', "an object member without a string name");
            std::string name = ReadString();
            SkipBlanks();
            Expect(Take() == ':', "an object member without a colon");
            value.Names.push_back(name);
            value.Items.push_back(Value());
            SkipBlanks();
            char next = Take();
            if (next == '}') return;
            Expect(next == ',', "object members not separated by a comma");
        }
    }

    void ReadArray(JsonValue& value) {
        value.Type = JsonValue::Array;
        Take();
        SkipBlanks();
        // As with objects, only an array with no items may close here. In [1,] the bracket after
        // the comma goes to Value and fails as a number.
        if (Peek() == ']') return void(Take());
        for (;;) {
            value.Items.push_back(Value());
            SkipBlanks();
            char next = Take();
            if (next == ']') return;
            Expect(next == ',', "array items not separated by a comma");
        }
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    std::string ReadNumber() {
        size_t start = at_;
        auto digits = [&] {
            size_t first = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - first;
        };
        if (Peek() == '-') ++at_;
        Expect(Peek() >= '0' && Peek() <= '9', "a value that is no JSON value");
        // A leading zero stands alone. For 012 the number ends after the 0, and the caller then
        // finds a 1 where it needs a comma, a closing bracket or the end.
        if (Peek() == '0') ++at_;
        else digits();
        // The comma operator keeps both steps under the if: the point is skipped first, then at
        // least one digit must follow, so "1." is a finding.
        if (at_ < text_.size() && text_[at_] == '.') ++at_, Expect(digits() > 0, "a fraction without digits");
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (Peek() == '+' || Peek() == '-') ++at_;
            Expect(digits() > 0, "an exponent without digits");
        }
        // The number stays as written, so a later comparison by text also refuses other spellings
        // of the same value, such as 1.0 or 1e0 for 1.
        return text_.substr(start, at_ - start);
    }

    unsigned HexDigit() {
        char c = Take();
        if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
        if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
        if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
        Finding("a \\u escape with a character that is no hex digit");
    }

    // Called with the backslash already taken. Returns a Unicode code point, which ReadString then
    // turns into a code page 437 byte.
    char32_t Escaped() {
        switch (Take()) {
        case '"': return '"';
        case '\\': return '\\';
        case '/': return '/';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'u': {
            char32_t unit = 0;
            // Each digit shifts the earlier ones up four bits: for 00E9 the unit goes 0, 0, 0xE,
            // 0xE9.
            for (int i = 0; i < 4; ++i) unit = unit << 4 | HexDigit();
            Expect(unit < 0xD800 || unit > 0xDFFF,
                   "a surrogate: no code page 437 character lies beyond the basic plane");
            return unit;
        }
        default: Finding("an unknown escape");
        }
    }

    std::string ReadString() {
        Take();
        std::string bytes;
        for (;;) {
            // The cast keeps a byte above 0x7F from turning negative where char is signed, which
            // would make it look like a control character.
            const uint8_t c = static_cast<uint8_t>(Take());
            if (c == '"') return bytes;
            Expect(c >= 0x20, "a control character unescaped inside a string");
            // The control character test above sees only the raw byte, so a newline written as an
            // escape passes while a bare one does not.
            const char32_t character = c == '\\' ? Escaped() : c;
            const int byte = Cp437ByteOf(character);
            Expect(byte >= 0, "a character that code page 437 lacks");
            bytes += static_cast<char>(byte);
        }
    }
};

// The index is the code stored in the record. Both tables need exactly seven entries, since
// ExpectName takes a reference to an array of that size.
constexpr const char* OperationNames[] = {"Node is Down",  "Waiting for Calls", "Logging on",     "Online",
                                          "Event Running", "Repair Mode",       "Receiving a Fax"};
constexpr const char* StatusNames[] = {"None",           "Transferring a File", "Entering a Message", "In a Door",
                                       "Dropped to DOS", "In Personal Chat",    "In Door Chat"};

// Looks a member up by position and then checks its name, which is how the order is enforced. The
// result refers into the object and lives only as long as it does.
const JsonValue& Member(const JsonValue& object, size_t index, const char* name) {
    Expect(object.Type == JsonValue::Object, "a node that is no object");
    Expect(index < object.Names.size() && object.Names[index] == name, "a member missing or out of order");
    return object.Items[index];
}

void ExpectNumber(const JsonValue& value, unsigned expected, const char* what) {
    Expect(value.Type == JsonValue::Number && value.Text == std::to_string(expected), what);
}

void ExpectString(const JsonValue& value, const std::string& expected, const char* what) {
    Expect(value.Type == JsonValue::String && value.Text == expected, what);
}

// Codes 0 to 6 have a name; for 7 and above the name must be null, while the number member still
// carries the code itself.
void ExpectName(const JsonValue& value, uint8_t code, const char* const (&names)[7], const char* what) {
    if (code < 7) ExpectString(value, names[code], what);
    else Expect(value.Type == JsonValue::Null, what);
}

void CheckNode(const JsonValue& object, const fixtures::Bytes& file, int node) {
    const fixtures::DecodedNode fields = fixtures::DecodeNode(file, node);
    // Together with the nine positional lookups below, this rules out extra and repeated members.
    Expect(object.Names.size() == 9, "a node object with members beyond the list's");
    ExpectNumber(Member(object, 0, "node"), static_cast<unsigned>(node), "nodes not in file order");
    Expect(
        Member(object, 1, "on_display").Type == (fixtures::NodeActive(file, node) ? JsonValue::True : JsonValue::False),
        "on_display is not the node's bit in record 0");
    ExpectNumber(Member(object, 2, "baud"), fields.Baud, "baud is not the record's");
    // The decoded text can be longer than the list shows, so the expectation is cut to the field's
    // width; a shorter text is left whole.
    ExpectString(Member(object, 3, "user"), fields.User.substr(0, UserTextWidth), "user does not give back its bytes");
    ExpectString(Member(object, 4, "from"), fields.From.substr(0, FromTextWidth), "from does not give back its bytes");
    ExpectNumber(Member(object, 5, "operation"), fields.Operation, "operation is not the record's");
    ExpectName(Member(object, 6, "operation_name"), fields.Operation, OperationNames, "operation_name is wrong");
    ExpectNumber(Member(object, 7, "status"), fields.Status, "status is not the record's");
    ExpectName(Member(object, 8, "status_name"), fields.Status, StatusNames, "status_name is wrong");
}

// Node records that the list shows: those wholly in the file, after a whole
// record 0, up to node 250.
int WholeNodeRecords(size_t size) {
    constexpr size_t Record = fixtures::nodeinfo::RecordSize;
    // Without this an empty file would make the subtraction below wrap around, as size_t has no
    // negative values.
    if (size < 2 * Record) return 0;
    // Record 0 holds no node and a partial last record is dropped by the division: a file of three
    // and a half records gives 3 - 1 = 2 nodes.
    const size_t records = size / Record - 1;
    // Nodes 0 to 250 make 251 records.
    return records > 251 ? 251 : static_cast<int>(records);
}

void CheckDocument(const std::string& document, const std::string& heading, const fixtures::Bytes& file) {
    // Newlines are allowed because the caller joins the output lines with them; one inside a
    // string is still caught by ReadString.
    for (char c : document) Expect(c == '\n' || (c >= 0x20 && c < 0x7F), "the document is not plain ASCII");
    const JsonValue root = JsonReader(document).Document();
    Expect(root.Type == JsonValue::Object && root.Names.size() == 2, "the document is not the heading and the nodes");
    ExpectString(Member(root, 0, "heading"), heading, "the heading does not give back its bytes");
    const JsonValue& nodes = Member(root, 1, "nodes");
    Expect(nodes.Type == JsonValue::Array, "nodes is not an array");
    // This must hold before the loop, so that CheckNode decodes only records lying wholly in the
    // file.
    Expect(nodes.Items.size() == static_cast<size_t>(WholeNodeRecords(file.size())),
           "not one node object per whole node record");
    for (size_t node = 0; node < nodes.Items.size(); ++node) CheckNode(nodes.Items[node], file, static_cast<int>(node));
}

}  // namespace
}  // namespace panelset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace panelset;
    // An empty input has no length byte to read, and size - 1 below would wrap around.
    if (size == 0) return 0;
    // The heading takes 0 to 30 bytes, or fewer if the input ends first. With size 10, a first
    // byte of 33 gives 2 bytes of heading and 7 of NODEINFO.DAT; a first byte of 40 gives 9 and an
    // empty file.
    const size_t headingLength = data[0] % 31 < size - 1 ? data[0] % 31 : size - 1;
    fixtures::MakewildPlan config;
    config.HeadingText.assign(reinterpret_cast<const char*>(data + 1), headingLength);
    const fixtures::Bytes nodeInfo(data + 1 + headingLength, data + size);
    const fixtures::Bytes makewild = fixtures::BuildMakewild(config);

    fake::ResetFake();
    fake::SetCurrentDirectory("C:\\WC");
    fake::PutFile("C:\\WC\\MAKEWILD.DAT", std::string(makewild.begin(), makewild.end()));
    fake::PutFile("C:\\WC\\NODEINFO.DAT", std::string(nodeInfo.begin(), nodeInfo.end()));
    fake::SetCommandTail("/L /J");
    // Holds for any content of NODEINFO.DAT, an empty file included, which must give an empty
    // array of nodes.
    fuzz::Expect(fake::RunWithFake() == ExitListWritten, "the list of a readable file did not end with exit code 0");
    std::string document;
    for (const std::string& line : fake::StandardOutputLines()) document += line + "\n";
    // The expected heading is read back from the built block rather than taken from the input, so
    // any change made in storing it counts on both sides.
    fuzz::CheckDocument(document, fixtures::DecodeMakewild(makewild, 4).HeadingText, nodeInfo);
    return 0;
}
