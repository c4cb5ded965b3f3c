// Runs a fuzz target once over every file of the directories (or files) it
// is given, as libFuzzer would replay them, so that the ordinary build keeps
// the targets compiling and their seeds passing.  A path that is not there,
// or a file that cannot be read, is an error: a seed that is never replayed
// must not pass as one that was.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool Replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return false;
    }
    static const uint8_t none = 0;  // libFuzzer hands an empty input a valid address too
    LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int inputs = 0;
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) {
                    if (Replay(entry.path())) ++inputs;
                    else failed = true;
                }
        } else if (std::filesystem::is_regular_file(path, error)) {
            if (Replay(path)) ++inputs;
            else failed = true;
        } else {
            std::fprintf(stderr, "no such corpus file or directory: %s\n", argv[i]);
            failed = true;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    return !failed && inputs > 0 ? 0 : 1;
}
