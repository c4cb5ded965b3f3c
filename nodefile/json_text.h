// JSON text (RFC 8259) of the node list's records, shared by the JSON list
// and the watch stream.  The text is plain ASCII and loses nothing: a text
// byte of code page 437 beyond ASCII becomes the \u escape of the character
// the PC shows for it (all of them lie in Unicode's basic plane, so one
// escape is enough), a control byte the \u escape of its own value.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "state/node_record.h"

namespace panelset {

// A line of JSON in the making.  One that outgrows the room goes out a
// piece at a time through `Spill` where the writer allows it (the watch
// stream's snapshot of every node); without one it is failure 14.
struct JsonText {
    uint8_t Bytes[LongestStandardOutputLine];
    uint16_t Length;
    void (*Spill)(const uint8_t* piece, uint16_t length);
};

// The members of a node's object, in their order.
enum NodeMember : uint8_t {
    MemberNode,
    MemberOnDisplay,
    MemberBaud,
    MemberUser,
    MemberFrom,
    MemberOperation,
    MemberOperationName,
    MemberStatus,
    MemberStatusName,
    NodeMemberCount,
};
std::string_view NodeMemberName(uint8_t member);

void PutJson(JsonText& json, uint8_t byte);
void PutJson(JsonText& json, std::string_view text);  // as it stands: JSON syntax
void PutJsonNumber(JsonText& json, uint32_t value);
void PutJsonString(JsonText& json, std::string_view cp437);
// {"node":N,"on_display":...,"status_name":...}, the texts as the list
// shows them (the user and "from" within their widths), a code the
// vocabulary has no word for with a null name.
void PutJsonNode(JsonText& json, int16_t node, const NodeFields& fields, bool onDisplay);
// Whether a member of the objects of two records differs.
bool NodeMemberDiffers(uint8_t member, const NodeFields& a, bool aOnDisplay, const NodeFields& b, bool bOnDisplay);

}  // namespace panelset
