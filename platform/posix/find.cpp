/*
 * Answers DOS find calls from a snapshot of a host directory. FindFirst resolves the pattern's
 * directory, gathers the candidates that pass the attribute mask and the pattern, and keeps them
 * in one static result; ReportNext then hands them out one at a time into the transfer area.
 * Because the list is built up front, files created or deleted later do not change what FindNext
 * reports. There is a single search, so a new FindFirst discards the one in progress.
 */
#include "platform/posix/find.h"

#include <algorithm>
#include <cstring>

#include "platform/native/dos_answers.h"
#include "platform/posix/cp437.h"
#include "platform/posix/wildcard.h"

namespace panelset::posix {
namespace {

constexpr uint16_t MaskedAttributes = AttrHidden | AttrSystem | AttrDirectory;

uint8_t AttributesOf(std::string_view hostName, const EntryInfo& info) {
    uint8_t attributes = 0;
    if (info.Kind == EntryKind::Directory) attributes |= AttrDirectory;
    if (info.Kind == EntryKind::Other) attributes |= AttrSystem;
    if (info.Kind == EntryKind::File) attributes |= AttrArchive;
    if (info.Kind != EntryKind::Directory && info.ReadOnly) attributes |= AttrReadOnly;
    // "." and ".." are not marked hidden, so a mask of 16 is enough to show them.
    if (!hostName.empty() && hostName[0] == '.' && hostName != "." && hostName != "..") attributes |= AttrHidden;
    return attributes;
}

FoundEntry MakeEntry(std::string_view hostName, const EntryInfo& info) {
    const uint64_t size = info.Kind == EntryKind::File ? info.Size : 0;
    // DOS sizes have 32 bits: a 5 GiB file is reported as 4294967295 rather than wrapped to 1 GiB.
    return FoundEntry{UpperCaseAscii(Utf8ToCp437(hostName)), AttributesOf(hostName, info),
                      static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX))};
}

std::vector<FoundEntry> EntriesOf(const DirectoryView& view, const ResolvedName& where) {
    std::vector<FoundEntry> entries;
    if (!where.AtDriveRoot) {
        const EntryInfo directory{EntryKind::Directory, 0, 0, false};
        auto here = view.Stat(where.HostDirectory);
        // If the directory can't be examined, the dot entries are still listed, as a plain
        // directory. ".." carries the directory's own details, not its parent's.
        const EntryInfo dotInfo = here ? *here : directory;
        entries.push_back(MakeEntry(".", dotInfo));
        entries.push_back(MakeEntry("..", dotInfo));
    }
    for (auto& name : view.List(where.HostDirectory)) {
        auto info = view.Stat(JoinHostPath(where.HostDirectory, name));
        // A name that can't be examined, such as one deleted since the listing, is left out.
        if (info) entries.push_back(MakeEntry(name, *info));
    }
    return entries;
}

// A name without wildcards names one entry, found as an open would find it;
// only that entry is looked at, however large the directory (a PATH search
// goes through such directories as /usr/bin).
std::optional<FoundEntry> NamedEntry(const DirectoryView& view, const ResolvedName& where) {
    if (where.Final == "." || where.Final == "..") {
        if (where.AtDriveRoot) return std::nullopt;
        auto here = view.Stat(where.HostDirectory);
        if (!here) return std::nullopt;
        return MakeEntry(where.Final, *here);
    }
    auto found = LookUpEntry(view, where.HostDirectory, where.Final, false);
    if (!found) return std::nullopt;
    return MakeEntry(found->Name, found->Info);
}

bool Shown(const FoundEntry& entry, uint16_t attributes) {
    // Leaves the bits the entry has and the caller did not ask for. A hidden directory (18) under
    // mask 16 leaves 2 and is skipped. Read-only and archive never exclude an entry.
    return (entry.Attributes & MaskedAttributes & ~attributes) == 0;
}

FindArea* TransferArea = nullptr;
FindResult Search;
size_t NextMatch = 0;

uint16_t ReportNext() {
    // Also the answer before any FindFirst and after a failed one, since both leave the list
    // empty.
    if (NextMatch >= Search.Matches.size()) return DosNoMoreFiles;
    if (TransferArea) FillFindArea(*TransferArea, Search.Matches[NextMatch]);
    ++NextMatch;
    return DosSuccess;
}

}  // namespace

FindResult FindMatches(const DriveTable& drives, const DirectoryView& view, std::string_view pattern,
                       uint16_t attributes) {
    FindResult result;
    const ResolvedName where = ResolveDirectoryOf(drives, view, pattern);
    if (where.Error != 0 || where.Final.empty()) {
        result.Error = DosPathNotFound;
        return result;
    }
    if (!HasWildcards(where.Final)) {
        std::optional<FoundEntry> entry = NamedEntry(view, where);
        if (entry && Shown(*entry, attributes)) result.Matches.push_back(std::move(*entry));
    } else {
        for (auto& entry : EntriesOf(view, where))
            if (Shown(entry, attributes) && MatchesDosPattern(where.Final, entry.DosName))
                result.Matches.push_back(std::move(entry));
    }
    // An entry that exists but is masked out also ends here.
    if (result.Matches.empty())
        result.Error = MissingNameError(view, where) == DosPathNotFound ? DosPathNotFound : DosNoMoreFiles;
    return result;
}

// The time and date words stay 0: nothing in the program reads them, and
// writing them in local time would read the time zone in every run.
void FillFindArea(FindArea& area, const FoundEntry& entry) {
    native::FillFindArea(area, entry.Attributes, 0, 0, entry.Size, entry.DosName);
}

// The area is borrowed, so it must stay valid until another is set. With none set, a search still
// advances but writes nothing.
void SetTransferArea(FindArea* area) { TransferArea = area; }

uint16_t FindFirst(const char* patternZ, uint16_t attributes) {
    Search = FindMatches(HostDrives(), HostDirectoryView(), patternZ, attributes);
    NextMatch = 0;
    if (Search.Error != 0) return Search.Error;
    return ReportNext();
}

uint16_t FindNext() { return ReportNext(); }

}  // namespace panelset::posix
