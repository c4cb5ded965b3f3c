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

}  // namespace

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
    // A sanitizer's report in the child must not pass for an expected exit.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = getenv(name)) envStrings.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    int closedPipe[2] = {-1, -1};
    if (options.StdoutToClosedPipe) {
        if (pipe(closedPipe) != 0) throw std::runtime_error("pipe failed");
        close(closedPipe[0]);  // before the child exists, so no reader is left at all
        closedPipe[0] = -1;
    }
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        if (closedPipe[0] >= 0) close(closedPipe[0]);
        int out = closedPipe[1] >= 0              ? closedPipe[1]
                  : !options.StdoutPath.empty() ? open(options.StdoutPath.c_str(), O_WRONLY)
                                                : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0); dup2(out, 1); dup2(err, 2);
        if (!options.WorkDir.empty() && chdir(options.WorkDir.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (child < 0) throw std::runtime_error("fork failed");
    for (int end : closedPipe)
        if (end >= 0) close(end);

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
