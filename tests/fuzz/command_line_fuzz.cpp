// The command line and the response file: any tail, any response-file bytes.
// The parser either returns a request within the ranges it promises, shows
// the usage screen (exit 0 or 2) or ends in the fatal path (exit 1).
//
// Input: one byte n, then n bytes of command tail, then the bytes of the
// file C:\WC\R.TXT (reached with the tail "@R.TXT").
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/command_line.h"
#include "driver/number_text.h"
#include "state/program_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace panelset::fuzz {
namespace {

void CheckRequest() {
    const NodeRequest& r = State.Request;
    Expect(r.NodeNumber >= 0 && r.NodeNumber <= 250, "node number out of range");
    Expect(!r.OperationGiven || (r.OperationCode >= 0 && r.OperationCode <= 6), "operation out of range");
    Expect(!r.StatusGiven || (r.StatusCode >= 0 && r.StatusCode <= 6), "status out of range");
    Expect(r.BaudRate <= 65535, "baud above 65535 kept");
    Expect(r.BaudWord == static_cast<uint16_t>(r.BaudRate), "baud word is not the low 16 bits");
    Expect(r.UserText.Length <= TextCapacity && r.FromText.Length <= TextCapacity, "text past its capacity");
}

// Rounding to nearest and rounding down of the same number are at most one apart.
void CheckNumberConversions(std::string_view text) {
    ParsedNumber number{};
    TextToNumber(text, number);
    int16_t floor = 0;
    int32_t nearest = 0;
    if (FloorToInt16(number, floor) && RoundToInt32(number, nearest))
        Expect(nearest == floor || nearest == floor + 1, "rounding down and to nearest disagree");
}

}  // namespace
}  // namespace panelset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace panelset;
    if (size == 0) return 0;
    size_t tailLength = data[0] < size - 1 ? data[0] : size - 1;
    std::string tail(reinterpret_cast<const char*>(data + 1), tailLength);
    std::string response(reinterpret_cast<const char*>(data + 1 + tailLength), size - 1 - tailLength);

    fuzz::CheckNumberConversions(tail);
    fuzz::StartFreshRun();
    fake::PutFile("C:\\WC\\R.TXT", response);
    fake::SetCommandTail(tail);
    int exitCode = fuzz::RunStep([] { ParseCommandLine(); });
    if (exitCode == -1) fuzz::CheckRequest();
    else
        fuzz::Expect(exitCode == ExitUpdated || exitCode == ExitUnusableRequest || exitCode == ExitFatalError,
                     "the parser ended the run with an unexpected exit code");
    return 0;
}
