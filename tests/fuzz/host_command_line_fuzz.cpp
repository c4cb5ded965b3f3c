// A whole run of the host's own command line over the fake: any bytes as
// any count of arguments (split at each NUL, which no argument can hold),
// a sound MAKEWILD.DAT and a NODEINFO.DAT of eight nodes.  Whatever the
// arguments, the run ends with one of its exit codes and never runs out of
// text space (a text is cut to its field); a refused line changes nothing,
// writes no log entry and notes no text; a run that changed the file
// reports an update, and changed one node's bit and fields alone.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/failure.h"
#include "state/program_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/bbs_fixtures.h"

namespace panelset::fuzz {
namespace {

constexpr int RecordBytes = 241;

std::vector<std::string> SplitAtNul(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) arguments.emplace_back();
        else arguments.back() += static_cast<char>(data[i]);
    }
    if (size == 0) arguments.clear();
    return arguments;
}

bool MayChange(size_t offset, int node) {
    if (offset == fixtures::MapByteOffset(node)) return true;
    size_t start = fixtures::NodeRecordOffset(node);
    return offset >= start && offset < start + RecordBytes && fixtures::IsNodeFieldOffset(offset - start);
}

// --all, or a node list or range, may change several nodes, each whole, and
// a run stopped part-way leaves the ones before it updated.
bool SeveralNodes(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument.rfind("--a", 0) == 0 || argument.find(',') != std::string::npos) return true;
        if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-' && argument.find('a') != std::string::npos)
            return true;
        for (size_t i = 1; i + 1 < argument.size(); ++i)
            if (argument[i] == '-' && std::isdigit(static_cast<unsigned char>(argument[i - 1])) &&
                std::isdigit(static_cast<unsigned char>(argument[i + 1])))
                return true;
    }
    return false;
}

bool OnlyNodeBytesChanged(const std::string& before, const std::string& after) {
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        bool owned = false;
        for (int node = 0; node <= 250 && !owned; ++node) owned = MayChange(i, node);
        if (!owned) return false;
    }
    return true;
}

bool OneNodeChanged(const std::string& before, const std::string& after) {
    for (int node = 0; node <= 250; ++node) {
        bool only = true;
        for (size_t i = 0; i < before.size() && only; ++i)
            if (before[i] != after[i] && !MayChange(i, node)) only = false;
        if (only) return true;
    }
    return false;
}

void CheckRun(const std::vector<std::string>& arguments, const std::string& before, int exitCode) {
    Expect(exitCode >= 0 && exitCode <= 3, "the run did not end with one of its exit codes");
    const std::string after = fake::FileBytes("C:\\WC\\NODEINFO.DAT").value_or("");
    Expect(after.size() == before.size(), "NODEINFO.DAT changed its length");
    for (const fake::Explanation& told : fake::Explanations())
        Expect(told.Facts.FailureNumber != FailureOutOfTextSpace, "an argument ran out of text space");
    const bool ownLine = !arguments.empty() && !arguments[0].empty() && arguments[0][0] == '-';
    if (ownLine && exitCode == ExitUnusableRequest) {
        Expect(after == before, "a refused command line changed NODEINFO.DAT");
        Expect(!fake::FileBytes("C:\\WC\\PANELSET.ERR"), "a refused command line wrote a log entry");
        Expect(fake::ReplacedCharacterNotes().empty(), "a refused command line noted a text");
    }
    if (after != before) {
        Expect(exitCode == ExitUpdated || (SeveralNodes(arguments) && exitCode != ExitUnusableRequest),
               "NODEINFO.DAT changed without an update");
        if (SeveralNodes(arguments))
            Expect(OnlyNodeBytesChanged(before, after), "a byte changed that is no node's bit or field");
        else Expect(OneNodeChanged(before, after), "the bytes that changed belong to no one node's bit and fields");
    }
}

}  // namespace
}  // namespace panelset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace panelset;
    static const fixtures::Bytes makewild = fixtures::BuildMakewild({});
    static const fixtures::Bytes nodes = fixtures::BuildNodeInfo(fixtures::SampleNodes(8));
    const std::vector<std::string> arguments = fuzz::SplitAtNul(data, size);
    const std::string nodeInfo(nodes.begin(), nodes.end());

    fake::ResetFake();
    fake::SetCurrentDirectory("C:\\WC");
    fake::PutFile("C:\\WC\\MAKEWILD.DAT", std::string(makewild.begin(), makewild.end()));
    fake::PutFile("C:\\WC\\NODEINFO.DAT", nodeInfo);
    fake::SetArguments(arguments);
    fuzz::CheckRun(arguments, nodeInfo, fake::RunWithFake(fake::FakeHostOps()));
    return 0;
}
