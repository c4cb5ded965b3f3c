// The MAKEWILD.DAT decoder over any 1280-byte block (shorter inputs are
// padded with blanks, as a short file leaves the block).  It either yields a
// configuration within the limits it promises or ends in the fatal path.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/wildcat_config.h"
#include "state/program_state.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace panelset;
    uint8_t block[ConfigBlockSize];
    std::memset(block, ' ', sizeof block);
    if (size > 0) std::memcpy(block, data, size < sizeof block ? size : sizeof block);

    fuzz::StartFreshRun();
    int exitCode = fuzz::RunStep([&] { DecodeConfigBlock(block); });
    if (exitCode != -1) {
        fuzz::Expect(exitCode == ExitFatalError, "an unusable block did not end as a fatal error");
        fuzz::Expect(!State.ErrorText.Empty(), "a fatal block left no error text");
        return 0;
    }
    const WildcatConfig& c = State.Config;
    fuzz::Expect(c.Version == 4 || c.Version == 3, "a version other than 3 or 4 accepted");
    fuzz::Expect(c.VersionText.Length <= VersionTextLimit, "version text too long");
    fuzz::Expect(c.HeadingText.Length <= HeadingTextLimit, "heading too long");
    fuzz::Expect(c.NodeInfoDir.Length <= NodeInfoDirLimit, "directory too long");
    fuzz::Expect(c.Version == 4 || c.NodeInfoDir.Empty(), "a version-3 block gave a directory");
    int32_t ceiling = c.Version == 4 ? 32760 : 1000;
    fuzz::Expect(c.FileAreaLimit >= 1 && c.FileAreaLimit <= ceiling, "file area limit out of range");
    fuzz::Expect(c.ConferenceLimit >= 1 && c.ConferenceLimit <= ceiling, "conference limit out of range");
    return 0;
}
