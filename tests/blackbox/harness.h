// Runs the real panelset binary as a child process in a scratch host and
// reads back what a user would see: the page on standard output, the exit
// code, and the files left behind.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/bbs_fixtures.h"

namespace panelset::blackbox {

using fixtures::Bytes;

// A fresh directory that stands for drive C; removed with everything in it.
class ScratchDrive {
public:
    ScratchDrive();
    ~ScratchDrive();
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    void MakeDir(const std::string& relative) const;
    void Write(const std::string& relative, const Bytes& bytes) const;
    void WriteText(const std::string& relative, const std::string& text) const;
    Bytes Read(const std::string& relative) const;
    std::string ReadText(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string root_;
};

// The page as text rows of code points, so a column is an index.
class Page {
public:
    explicit Page(const std::string& utf8);
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Row n (1-based) as UTF-8, "" past the last dumped row.
    std::string Row(int row) const;
    // `length` columns from `column` (1-based), blank-padded past the row's end.
    std::string At(int row, int column, int length) const;
    // Columns 2 to 78 (inside the banner's side bars), trailing blanks cut.
    std::string Inside(int row) const;
    std::string Text() const;

private:
    std::vector<std::u32string> rows_;
};

struct RunResult {
    int ExitCode = -1;   // -1 when killed or not run
    bool TimedOut = false;
    std::string Stdout, Stderr;
    Page Screen{""};
};

struct RunOptions {
    std::string WorkDir;                       // host directory to run in
    std::map<std::string, std::string> Env;    // the whole environment
    std::vector<std::string> Prefix;           // e.g. a tracer and its options
    int TimeoutSeconds = 30;
    // Standard output is captured unless one of these says otherwise.
    std::string StdoutPath;                    // e.g. /dev/full
    bool StdoutToClosedPipe = false;           // a reader that has gone away
};

// The absolute path of the panelset binary under test.
std::string PanelsetBinary();
std::string MkbbsBinary();

RunResult RunProgram(const std::vector<std::string>& args, const RunOptions& options);

// The column at which the program centres a text of this many characters.
int CentredColumn(std::size_t length);

// The lines of the error log, split at CR LF; fails the test on a bare LF.
std::vector<std::string> LogLines(const std::string& logText);

// The full path of a program found along this process's PATH, "" when none.
std::string FindTool(const std::string& name);
bool RunningInCi();

}  // namespace panelset::blackbox
