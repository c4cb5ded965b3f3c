// A scratch directory for one test: a fresh folder under the system's
// temporary directory, filled by the test and removed with everything in it.
#pragma once

#include <string>

#include "tools/bbs_fixtures.h"

namespace panelset::support {

using fixtures::Bytes;

class ScratchDir {
public:
    // The folder is named panelset-<label>-XXXXXX, so that one left behind
    // says which suite made it.
    explicit ScratchDir(const std::string& label = "test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    void MakeDir(const std::string& relative) const;
    // Writes the whole file, making the folders above it.
    void Write(const std::string& relative, const Bytes& bytes) const;
    void WriteText(const std::string& relative, const std::string& text) const;
    Bytes Read(const std::string& relative) const;  // empty when unreadable
    std::string ReadText(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // Leaves the folder in place at the end, for a look after a failure.
    void Keep() { keep_ = true; }

private:
    std::string root_;
    bool keep_ = false;
};

// The DOS name of a host path on a drive letter that stands for the host's
// "/" (C: on Linux by default, Z: under wine), with a closing backslash
// when `closing`.
std::string DosName(char drive, const std::string& hostPath, bool closing = false);

}  // namespace panelset::support
