#include "config/wildcat_config.h"

#include "dos/handle_service.h"
#include "dos/location_service.h"
#include "state/failure.h"
#include "state/program_state.h"

namespace panelset {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view ConfigName = "MAKEWILD.DAT"sv;
// The location service writes only over bytes the text already has, so this length is the room for
// an answer: up to 66 characters and a NUL.
constexpr uint16_t DirectoryTextSize = 67;

void FillBlanks(Text& text, uint16_t count) {
    text.Clear();
    for (uint16_t i = 0; i < count; ++i) text.AppendByte(' ');
}

// A service that fails leaves the blanks untouched, while even an empty answer writes a NUL, so
// blanks alone mean that no directory was found.
bool OnlyBlanks(const Text& text) {
    for (char c : text.View())
        if (c != ' ') return false;
    return true;
}

// Leftover blanks follow the NUL: "DOS", NUL and 63 blanks give "DOS". The view points into `text`
// and holds only while that text is unchanged.
std::string_view BeforeNul(const Text& text) {
    std::string_view view = text.View();
    size_t nul = view.find('\0');
    return nul == std::string_view::npos ? view : Head(view, nul);
}

bool HasDriveAndRoot(std::string_view directory) {
    return directory.size() >= 3 && directory[1] == ':' && directory[2] == '\\';
}

// "X:\" followed by the current directory of drive X and, when that is not
// the root, a backslash: the absolute form of a place relative to X.
void AppendCurrentDirectoryOf(uint16_t drive, Text& out) {
    Text current;
    FillBlanks(current, DirectoryTextSize);
    GetCurrentDir(drive, current);
    out.AppendByte(static_cast<uint8_t>(drive + 64));
    out.Append(":\\"sv);
    std::string_view path = BeforeNul(current);
    for (char c : path) out.AppendByte(static_cast<uint8_t>(UpperAscii(c)));
    if (!path.empty()) out.AppendByte('\\');
}

// The directory that held the file, as an absolute "D:\PATH\" text.  The
// current-directory answer never names a drive; a PATH entry may be
// absolute, rooted on the current drive, relative to a drive's current
// directory, or relative to the current directory.
void CompleteDirectory(std::string_view found, bool fromPath, uint16_t currentDrive, Text& configDir) {
    Text upper;
    upper.Clear();
    for (char c : found) upper.AppendByte(static_cast<uint8_t>(UpperAscii(c)));
    std::string_view dir = upper.View();
    configDir.Clear();
    if (HasDriveAndRoot(dir)) {
        configDir.Append(dir);
    } else if (!fromPath) {
        configDir.AppendByte(static_cast<uint8_t>(currentDrive + 64));
        configDir.Append(":\\"sv);
        configDir.Append(dir);
    } else if (dir.size() == 2 && dir[1] == ':') {
        configDir.Append(dir);  // the search put a backslash after "D:": the drive's root
        configDir.AppendByte('\\');
    } else if (dir.size() > 2 && dir[1] == ':') {
        // "D:UTIL" comes this way: 'D' - 'A' + 1 = 4, and with GAMES current on D: the result is
        // "D:\GAMES\UTIL", closed with a backslash below.
        AppendCurrentDirectoryOf(static_cast<uint16_t>(dir[0] - 'A' + 1), configDir);
        configDir.Append(Tail(dir, 2));
    } else if (!dir.empty() && dir[0] == '\\') {
        configDir.AppendByte(static_cast<uint8_t>(currentDrive + 64));
        configDir.AppendByte(':');
        configDir.Append(dir);
    } else {
        // An empty answer from the PATH search, meaning the current directory, also ends here and
        // yields that directory alone.
        AppendCurrentDirectoryOf(currentDrive, configDir);
        configDir.Append(dir);
    }
    // The file name is appended directly to this text: "C:\WC" becomes "C:\WC\", while a root such
    // as "C:\" stays as it is.
    if (configDir.Empty() || configDir.Bytes[configDir.Length - 1] != '\\') configDir.AppendByte('\\');
}

uint16_t ProbeName(std::string_view name) {
    ZName zname;
    MakeZName(name, zname);
    return ProbeFile(zname.View());
}

// Fills `configPath` with the full name of MAKEWILD.DAT, or ends the run.
// Returns whether it was found along PATH rather than in the current directory.
bool LocateConfig(Text& configPath) {
    Text configDir;
    FillBlanks(configDir, DirectoryTextSize);
    CurrentDirOutcome current = GetCurrentDir(0, configDir);
    State.CallFailure = current.Failure;
    uint16_t currentDrive = current.DefaultDrive;
    bool fromPath = ProbeName(ConfigName) == 0;
    if (fromPath) {
        FillBlanks(configDir, DirectoryTextSize);
        ZName zname;
        MakeZName(ConfigName, zname);
        State.CallFailure = SearchDosPath(zname.View(), 0, configDir);
    }
    if (OnlyBlanks(configDir)) HandleFatalError();
    Text completed;
    CompleteDirectory(BeforeNul(configDir), fromPath, currentDrive, completed);
    configPath = completed;
    configPath.Append(ConfigName);
    if (ProbeName(configPath.View()) < 1) HandleFatalError();
    return fromPath;
}

// The run ends with the failure in hand; the file is let go of first, once
// more after a refused close, and what that close says changes nothing.
[[noreturn]] void GiveUpOn(uint16_t handle) {
    CloseQuietly(handle);
    HandleFatalError();
}

void ReadConfigBlock(const Text& configPath, uint8_t* block) {
    for (uint16_t i = 0; i < ConfigBlockSize; ++i) block[i] = ' ';
    ZName zname;
    MakeZName(configPath.View(), zname);
    uint16_t handle = 0;
    State.CallFailure = OpenHandle(zname.View(), static_cast<uint8_t>(State.ShareMode + AccessRead), handle);
    if (Failed(State.CallFailure)) HandleFatalError();
    State.CallFailure = TransferBlock(handle, FileOpRead, 0, block, ConfigBlockSize).Failure;
    if (Failed(State.CallFailure)) GiveUpOn(handle);
    State.CallFailure = CloseFileHandle(handle);
    if (Failed(State.CallFailure)) GiveUpOn(handle);
}

// 0 stands for a missing limit, which DecodeConfigBlock rejects: with a ceiling of 1000, 1000
// stays and 1001 becomes 0.
int32_t WithinCeiling(int32_t limit, int32_t ceiling) { return limit > ceiling ? 0 : limit; }

}  // namespace

void FetchCountedText(const uint8_t* block, uint16_t offset, uint8_t limit, Text& text) {
    text.Clear();
    uint8_t length = block[offset];
    if (length == 0 || length > limit) return;
    text.Assign(std::string_view(reinterpret_cast<const char*>(block + offset + 1), length));
}

int32_t FetchWord(const uint8_t* block, uint16_t offset) {
    return block[offset] + 256 * static_cast<int32_t>(block[offset + 1]);
}

void DecodeConfigBlock(const uint8_t* block) {
    WildcatConfig& config = State.Config;
    FetchCountedText(block, 0, VersionTextLimit, config.VersionText);
    const ConfigLayout* layout = nullptr;
    // The first character settles version 4 before "3." is looked for anywhere in the text, so the
    // order of the tests matters for a text holding both.
    if (!config.VersionText.Empty() && config.VersionText.Bytes[0] == '4') layout = &Version4Layout;
    else if (FindPosition(config.VersionText.View(), "3."sv) != 0) layout = &Version3Layout;
    if (layout == nullptr) {
        State.ErrorText.Assign("Unsupported MAKEWILD version: "sv);
        State.ErrorText.Append(config.VersionText.View());
        HandleFatalError();
    }
    config.Version = layout->Version;
    FetchCountedText(block, layout->HeadingOffset, HeadingTextLimit, config.HeadingText);
    if (layout->NodeInfoDirOffset != 0)
        FetchCountedText(block, layout->NodeInfoDirOffset, NodeInfoDirLimit, config.NodeInfoDir);
    config.FileAreaLimit = WithinCeiling(FetchWord(block, layout->FileAreaLimitOffset), layout->LimitCeiling);
    config.ConferenceLimit = WithinCeiling(FetchWord(block, layout->ConferenceLimitOffset), layout->LimitCeiling);
    if (config.ConferenceLimit == 0) {
        State.ErrorText.Assign("Unable to determine maximum conference number."sv);
        HandleFatalError();
    }
    if (config.FileAreaLimit == 0) {
        State.ErrorText.Assign("Unable to determine maximum file areas number."sv);
        HandleFatalError();
    }
}

void ReadWildcatConfig() {
    Text configPath;
    State.ErrorText.Assign("Unable to locate "sv);
    State.ErrorText.Append(ConfigName);
    State.ErrorText.Append(" in the DOS path."sv);
    State.LocatingConfig = true;
    const bool fromPath = LocateConfig(configPath);
    State.LocatingConfig = false;
    State.ErrorText.Clear();
    uint8_t block[ConfigBlockSize];
    ReadConfigBlock(configPath, block);
    DecodeConfigBlock(block);
    State.Config.FoundAlongPath = fromPath;
    State.ErrorText.Clear();
}

}  // namespace panelset
