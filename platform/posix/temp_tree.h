// A scratch directory for tests that use the host's real files.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace panelset::posix {

struct TempTree {
    std::string Root;

    TempTree() {
        char pattern[] = "/tmp/panelset-posix-XXXXXX";
        Root = mkdtemp(pattern);
    }
    ~TempTree() { std::system(("rm -rf '" + Root + "'").c_str()); }

    std::string Path(const std::string& relative) const { return Root + "/" + relative; }
    void File(const std::string& relative, const std::string& content) const {
        std::ofstream(Path(relative), std::ios::binary) << content;
    }
    void Directory(const std::string& relative) const { mkdir(Path(relative).c_str(), 0755); }

    // The DOS name of a host path through the default C: = "/".
    static std::string Dos(const std::string& hostPath) {
        std::string dos = "C:";
        for (char c : hostPath) dos += c == '/' ? '\\' : c;
        return dos;
    }
    std::string DosPath(const std::string& relative) const { return Dos(Path(relative)); }
};

}  // namespace panelset::posix
