// A whole run over any NODEINFO.DAT and any command tail, with a sound
// MAKEWILD.DAT.  Whatever the file holds, the run ends with one of its exit
// codes, never changes the file's length, changes nothing at all unless it
// reports an update, and then only the node's bit in record 0 and the
// node's own fields: the node that the tail names, where the tail is plain
// enough to tell which without the program's own parser.
//
// Input: one byte n, then n bytes of command tail, then NODEINFO.DAT.
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/program_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/bbs_fixtures.h"

namespace panelset::fuzz {
namespace {

constexpr int RecordBytes = 241;

// The node that a plain command tail names, read here without the
// program's parser: the first "/N=" (in any case), blanks, tabs or line
// feeds, then one to three decimal digits up to 250 that nothing can
// continue.  -1 for any other tail: a response file, a carriage return or
// NUL that ends the tail early, or a number in any richer form.
int PlainNode(const std::string& tail) {
    if (tail.find_first_of(std::string("\r\0", 2)) != std::string::npos) return -1;
    size_t at = tail.find_first_not_of(' ');
    if (at == std::string::npos || tail[at] == '@') return -1;
    std::string upper = tail;
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    at = upper.find("/N=");
    if (at == std::string::npos) return -1;
    at = upper.find_first_not_of(" \t\n", at + 3);
    if (at == std::string::npos) return -1;
    size_t end = upper.find_first_not_of("0123456789", at);
    if (end == std::string::npos) end = upper.size();
    if (end == at || end - at > 3) return -1;
    // Blanks inside a number are skipped ("1 2" is 12), so what follows them counts.
    size_t next = upper.find_first_not_of(" \t\r\n", end);
    if (next != std::string::npos && std::string("0123456789.ED").find(upper[next]) != std::string::npos) return -1;
    int node = std::stoi(upper.substr(at, end - at));
    return node <= 250 ? node : -1;
}

bool MayChange(size_t offset, int node) {
    if (offset == fixtures::MapByteOffset(node)) return true;
    size_t start = fixtures::NodeRecordOffset(node);
    return offset >= start && offset < start + RecordBytes && fixtures::IsNodeFieldOffset(offset - start);
}

bool OnlyNodeChanged(const std::string& before, const std::string& after, int node) {
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i] && !MayChange(i, node)) return false;
    return true;
}

// "/?" at the start of the tail asks for the usage screen, which ends with
// exit code 0 like an update but changes nothing.
bool AsksForUsage(const std::string& tail) {
    const size_t start = tail.find_first_not_of(" \t");
    return start != std::string::npos && tail.compare(start, 2, "/?") == 0;
}

void CheckChanges(const std::string& tail, const std::string& before, const std::string& after, int exitCode) {
    Expect(after.size() == before.size(), "NODEINFO.DAT changed its length");
    if (AsksForUsage(tail)) {
        Expect(after == before, "NODEINFO.DAT changed on the usage screen");
        return;
    }
    const int named = PlainNode(tail);
    const bool recordInFile = named >= 0 && before.size() >= fixtures::NodeRecordOffset(named) + RecordBytes;
    if (named >= 0) {
        Expect(!(exitCode == ExitUpdated && !recordInFile), "updated a node whose record is not in the file");
        Expect(!(exitCode == ExitNodeNotInitialised && recordInFile), "the named node's record is in the file");
    }
    if (exitCode != ExitUpdated) {
        Expect(after == before, "NODEINFO.DAT changed without an update");
        return;
    }
    if (named >= 0) {
        Expect(OnlyNodeChanged(before, after, named), "a byte outside the named node's bit and fields changed");
        return;
    }
    bool oneNode = false;
    for (int node = 0; node <= 250 && !oneNode; ++node) oneNode = OnlyNodeChanged(before, after, node);
    Expect(oneNode, "the bytes that changed belong to no one node's bit and fields");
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
    fuzz::CheckChanges(tail, nodeInfo, fake::FileBytes("C:\\WC\\NODEINFO.DAT").value_or(""), exitCode);
    return 0;
}
