// A whole run over any NODEINFO.DAT and any command tail, with a sound
// MAKEWILD.DAT.  Whatever the file holds, the run ends with one of its exit
// codes, never changes the file's length, changes nothing at all unless it
// reports an update, and then only the node's bit in record 0 and the
// node's own fields.
//
// Input: one byte n, then n bytes of command tail, then NODEINFO.DAT.
#include <cstddef>
#include <cstdint>
#include <string>

#include "nodefile/node_layout.h"
#include "state/program_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/bbs_fixtures.h"

namespace panelset::fuzz {
namespace {

bool MayChange(size_t offset, int node) {
    if (offset == ActiveNodeMapOffset + static_cast<size_t>(node / 8)) return true;
    size_t start = RecordOffset(static_cast<int16_t>(node));
    return offset >= start && offset < start + RecordSize && fixtures::IsNodeFieldOffset(offset - start);
}

void CheckChanges(const std::string& before, const std::string& after, int exitCode) {
    Expect(after.size() == before.size(), "NODEINFO.DAT changed its length");
    if (exitCode != ExitUpdated) {
        Expect(after == before, "NODEINFO.DAT changed without an update");
        return;
    }
    int node = State.Request.NodeNumber;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) Expect(MayChange(i, node), "a byte outside the node's bit and fields changed");
}

}  // namespace
}  // namespace panelset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace panelset;
    if (size == 0) return 0;
    size_t tailLength = data[0] < size - 1 ? data[0] : size - 1;
    std::string tail(reinterpret_cast<const char*>(data + 1), tailLength);
    std::string nodeInfo(reinterpret_cast<const char*>(data + 1 + tailLength), size - 1 - tailLength);
    static const fixtures::Bytes makewild = fixtures::BuildMakewild({});

    fake::ResetFake();
    fake::SetCurrentDirectory("C:\\WC");
    fake::PutFile("C:\\WC\\MAKEWILD.DAT", std::string(makewild.begin(), makewild.end()));
    fake::PutFile("C:\\WC\\NODEINFO.DAT", nodeInfo);
    fake::SetCommandTail(tail);
    int exitCode = fake::RunWithFake();
    fuzz::Expect(exitCode >= 0 && exitCode <= 3, "the run did not end with one of its exit codes");
    fuzz::CheckChanges(nodeInfo, fake::FileBytes("C:\\WC\\NODEINFO.DAT").value_or(""), exitCode);
    return 0;
}
