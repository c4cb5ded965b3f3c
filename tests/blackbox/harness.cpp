#include "tests/blackbox/harness.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace panelset::blackbox {

namespace fs = std::filesystem;

ScratchDrive::ScratchDrive() {
    std::string pattern = (fs::temp_directory_path() / "panelset-bb-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

ScratchDrive::~ScratchDrive() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void ScratchDrive::MakeDir(const std::string& relative) const { fs::create_directories(Path(relative)); }

void ScratchDrive::Write(const std::string& relative, const Bytes& bytes) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    if (!fixtures::WriteWholeFile(Path(relative), bytes)) throw std::runtime_error("cannot write " + relative);
}

void ScratchDrive::WriteText(const std::string& relative, const std::string& text) const {
    Write(relative, Bytes(text.begin(), text.end()));
}

Bytes ScratchDrive::Read(const std::string& relative) const { return fixtures::ReadWholeFile(Path(relative)); }

std::string ScratchDrive::ReadText(const std::string& relative) const {
    Bytes bytes = Read(relative);
    return std::string(bytes.begin(), bytes.end());
}

bool ScratchDrive::Exists(const std::string& relative) const { return fs::exists(Path(relative)); }

namespace {

// Decodes UTF-8 to code points; a malformed byte becomes U+FFFD so that a
// broken dump shows up as a mismatch instead of being hidden.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t point = extra <= 0 ? lead : lead & (0x3f >> extra);
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3f);
        }
        out += ok ? point : U'\uFFFD';
        i += ok ? 1 + extra : 1;
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& points) {
    std::string out;
    for (char32_t c : points) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) { out += static_cast<char>(0xc0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3f)); }
        else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Code page 437, upper half; the lower half is ASCII for the texts we use.
const char32_t UpperHalf[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x20A7, 0x192,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x2310, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x3B1, 0xDF, 0x393, 0x3C0, 0x3A3, 0x3C3, 0xB5, 0x3C4, 0x3A6, 0x398, 0x3A9, 0x3B4, 0x221E, 0x3C6, 0x3B5, 0x2229,
    0x2261, 0xB1, 0x2265, 0x2264, 0x2320, 0x2321, 0xF7, 0x2248, 0xB0, 0x2219, 0xB7, 0x221A, 0x207F, 0xB2, 0x25A0, 0xA0,
};

}  // namespace

std::string Cp437ToUtf8(const std::string& cp437) {
    std::u32string points;
    for (unsigned char c : cp437) points += c < 0x80 ? static_cast<char32_t>(c) : UpperHalf[c - 0x80];
    return EncodeUtf8(points);
}

Page::Page(const std::string& utf8) {
    std::u32string all = DecodeUtf8(utf8);
    std::u32string row;
    for (char32_t c : all) {
        if (c == U'\n') { rows_.push_back(row); row.clear(); }
        else row += c;
    }
    if (!row.empty()) rows_.push_back(row);
}

std::string Page::Row(int row) const {
    if (row < 1 || row > RowCount()) return {};
    return EncodeUtf8(rows_[row - 1]);
}

std::string Page::At(int row, int column, int length) const {
    std::u32string line = row >= 1 && row <= RowCount() ? rows_[row - 1] : std::u32string{};
    std::u32string cut;
    for (int c = column; c < column + length; ++c)
        cut += c >= 1 && c <= static_cast<int>(line.size()) ? line[c - 1] : U' ';
    return EncodeUtf8(cut);
}

std::string Page::Inside(int row) const {
    std::string inside = At(row, 2, 77);
    inside.erase(inside.find_last_not_of(' ') + 1);
    return inside;
}

int Page::FirstTextColumn(int row) const {
    std::string inside = At(row, 2, 77);
    std::size_t first = inside.find_first_not_of(' ');
    // Inside() holds ASCII for the messages this is used on.
    return first == std::string::npos ? 0 : static_cast<int>(first) + 2;
}

std::string Page::Text() const {
    std::string text;
    for (int r = 1; r <= RowCount(); ++r) text += Row(r) + "\n";
    return text;
}

std::string PanelsetBinary() { return PANELSET_BINARY; }
std::string MkbbsBinary() { return MKBBS_BINARY; }

RunResult RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
    RunResult result;
    ScratchDrive capture;  // output files live outside the drive under test
    std::string outPath = capture.Path("stdout"), errPath = capture.Path("stderr");

    std::vector<std::string> argvStrings = options.Prefix;
    argvStrings.push_back(PanelsetBinary());
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (auto& [name, value] : options.Env) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0); dup2(out, 1); dup2(err, 2);
        if (!options.WorkDir.empty() && chdir(options.WorkDir.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (child < 0) throw std::runtime_error("fork failed");

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.TimeoutSeconds);
    int status = 0;
    while (true) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            result.TimedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!result.TimedOut && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    result.Stdout = capture.ReadText("stdout");
    result.Stderr = capture.ReadText("stderr");
    result.Screen = Page(result.Stdout);
    return result;
}

int CentredColumn(std::size_t length) { return 40 - static_cast<int>(length / 2); }

std::vector<std::string> LogLines(const std::string& logText) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < logText.size()) {
        std::size_t end = logText.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "log does not end with CR LF: " << logText.substr(start);
            lines.push_back(logText.substr(start));
            break;
        }
        std::string line = logText.substr(start, end - start);
        if (line.find('\n') != std::string::npos) ADD_FAILURE() << "bare LF inside a log line: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

}  // namespace panelset::blackbox
