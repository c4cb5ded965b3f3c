// panelset.exe under wine as a target: wine's drive Z: is "/", so the
// scene's folders have their Windows names there.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "tests/targets/target.h"
#include "tests/wine/wine_harness.h"

namespace panelset::targets {
namespace {

// The manual's indented example that starts with "@ECHO OFF" and names
// itself `name` on its REM line, with CR LF line ends as cmd.exe reads it.
std::string ManualBatch(const std::string& name) {
    std::ifstream manual(PANELSET_DOC_DIR "/windows-manual.txt");
    std::string line, batch;
    bool inExample = false;
    while (std::getline(manual, line)) {
        if (line == "    @ECHO OFF") {
            inExample = true;
            batch.clear();
        }
        if (!inExample) continue;
        if (line.rfind("    ", 0) != 0) {
            if (batch.find("\r\n    REM " + name + " ") != std::string::npos) break;
            inExample = false;
            continue;
        }
        batch += line + "\r\n";
    }
    std::string unindented;
    std::istringstream lines(batch);
    while (std::getline(lines, line)) unindented += line.substr(4) + "\n";
    return inExample ? unindented : std::string();
}

class WindowsTarget : public NativeTarget {
public:
    Program Which() const override { return Program::Windows; }
    std::string LineEnd() const override { return "\r\n"; }
    std::string FolderName(const Scene& scene, const std::string& relative) const override {
        return wine::WindowsPath(scene.Drive, relative, true);
    }
    Outcome Run(const Scene& scene, const std::vector<std::string>& args) const override {
        const wine::RunResult run = wine::RunPanelset(args, scene.Drive.Path(scene.WorkDir), scene.Env);
        return {run.ExitCode, run.Stdout, run.Stderr, run.PageText, run.FailureLine};
    }
    std::vector<std::string> HelpTopics() const override { return {"Windows' own drives", "PANELSET.TXT"}; }
    std::vector<std::string> NotInHelp() const override { return {"PANELSET_DRIVE_", "man panelset"}; }

    std::string HostName(const Scene& scene, const std::string& relative) const override {
        return wine::WindowsPath(scene.Drive, relative, false);
    }
    std::string FileInWords(const Scene& scene, const std::string& relative) const override {
        return HostName(scene, relative);
    }
    // The program names a file by the current directory as DOS shows it:
    // in upper case.
    std::string FoundHereInWords(const Scene& scene, const std::string& relative) const override {
        std::string name = HostName(scene, relative);
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return name;
    }
    // Wine puts WINEPATH first, then its own folders.
    void SearchAlso(Scene& scene, const std::string& relative) const override {
        scene.Env["WINEPATH"] = HostName(scene, relative);
    }
    std::string RestOfSearch(const Scene&) const override { return ", <any>"; }

    // cmd.exe runs the batch file and finds panelset.exe in the current
    // directory.
    int RunExample(const Scene& scene, Example example, const std::vector<std::string>& words) const override {
        const std::string name = example == Example::LogOn ? "ONLINE.BAT" : "LOGOFF.BAT";
        const std::string batch = ManualBatch(name);
        EXPECT_FALSE(batch.empty()) << name << " is not in PANELSET.TXT";
        scene.Drive.WriteText(scene.WorkDir + "/" + name, batch);
        std::filesystem::copy_file(wine::PanelsetExe(), scene.Drive.Path(scene.WorkDir + "/panelset.exe"),
                                   std::filesystem::copy_options::overwrite_existing);
        wine::Launch launch;
        launch.Args = {wine::WineProgram(), "cmd.exe", "/c", name};
        launch.Args.insert(launch.Args.end(), words.begin(), words.end());
        launch.WorkDir = scene.Drive.Path(scene.WorkDir);
        return wine::Run(launch).ExitCode;
    }
    // The log-off also blanks the baud rate; waiting, the node's status is 0.
    support::NodeChange LogOffChange() const override { return {true, 1, 0, "", "", 0}; }
    std::optional<int> ExampleRefusal() const override { return std::nullopt; }

    // The lock holder is a Windows program too, so that its lock is the one
    // that panelset.exe meets on Windows.
    std::unique_ptr<RecordHold> HoldRecord(const Scene& scene, std::size_t offset) const override {
        auto hold = std::make_unique<LockerRun>();
        wine::Launch launch;
        // It holds the lock until its marker goes.
        launch.Args = {wine::WineProgram(), wine::LockerExe(), "NODEINFO.DAT", std::to_string(offset), "241", "-1",
                       "LOCKED.FLG"};
        launch.WorkDir = scene.Drive.Path("WC");
        hold->Locker = wine::Start(launch);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!scene.Drive.Exists("WC/LOCKED.FLG") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        hold->Marker = scene.Drive.Path("WC/LOCKED.FLG");
        hold->Held = scene.Drive.Exists("WC/LOCKED.FLG");
        if (!hold->Held) hold->Problem = "the lock holder did not start";
        return hold;
    }

private:
    struct LockerRun : RecordHold {
        wine::Running Locker;  // killed with its wine processes when the hold goes
        std::string Marker;
        void Release() override {
            std::filesystem::remove(Marker);
            if (Locker.Started()) wine::Wait(Locker, 30);
        }
    };
};

}  // namespace

const NativeTarget& NativeTargetUnderTest() {
    static const WindowsTarget program;
    return program;
}

const Target& TargetUnderTest() { return NativeTargetUnderTest(); }

}  // namespace panelset::targets
