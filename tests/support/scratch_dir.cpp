/*
 * Makes a uniquely named folder, resolves relative names under it for reading and writing, and
 * deletes the tree with the object unless it is to be kept. A failure to create the folder or
 * write a file throws, while a failed removal passes silently.
 */
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace panelset::support {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& label) {
    std::string pattern = (fs::temp_directory_path() / ("panelset-" + label + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    // mkdtemp has written the real name over the X's in place, so `pattern` now names the folder
    // itself.
    root_ = pattern;
}

ScratchDir::~ScratchDir() {
    if (keep_) return;
    // The error_code form keeps a failed removal from throwing, which in a destructor would end
    // the test program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void ScratchDir::MakeDir(const std::string& relative) const { fs::create_directories(Path(relative)); }

void ScratchDir::Write(const std::string& relative, const Bytes& bytes) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    if (!fixtures::WriteWholeFile(Path(relative), bytes)) throw std::runtime_error("cannot write " + Path(relative));
}

void ScratchDir::WriteText(const std::string& relative, const std::string& text) const {
    Write(relative, Bytes(text.begin(), text.end()));
}

Bytes ScratchDir::Read(const std::string& relative) const { return fixtures::ReadWholeFile(Path(relative)); }

std::string ScratchDir::ReadText(const std::string& relative) const {
    const Bytes bytes = Read(relative);
    return std::string(bytes.begin(), bytes.end());
}

bool ScratchDir::Exists(const std::string& relative) const {
    std::error_code ignored;
    return fs::exists(Path(relative), ignored);
}

// 'C' and "/tmp/a" with `closing` set give "C:\tmp\a\".
std::string DosName(char drive, const std::string& hostPath, bool closing) {
    std::string name = std::string(1, drive) + ":" + hostPath;
    for (char& c : name)
        if (c == '/') c = '\\';
    if (closing) name += '\\';
    return name;
}

}  // namespace panelset::support
