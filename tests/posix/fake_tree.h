// A fixed host tree for the name walks: each path maps to its kind, and the
// tree answers as a directory view, without a file system behind it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/names.h"

namespace panelset::posix {

struct FakeTree {
    std::map<std::string, EntryKind> Entries;

    DirectoryView View() const {
        DirectoryView view;
        view.Stat = [this](const std::string& path) -> std::optional<EntryInfo> {
            auto it = Entries.find(path);
            if (it == Entries.end()) return std::nullopt;
            return EntryInfo{it->second, 0, 0, false};
        };
        view.List = [this](const std::string& directory) {
            std::set<std::string> names;
            const std::string prefix = directory == "/" ? "/" : directory + "/";
            for (auto& [path, kind] : Entries) {
                if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
                const std::string rest = path.substr(prefix.size());
                if (rest.find('/') == std::string::npos) names.insert(rest);
            }
            return std::vector<std::string>(names.begin(), names.end());
        };
        return view;
    }
};

}  // namespace panelset::posix
