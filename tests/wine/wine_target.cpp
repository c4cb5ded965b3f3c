// panelset.exe under wine as a target: wine's drive Z: is "/", so the
// scene's folders have their Windows names there.
#include <chrono>
#include <thread>

#include "tests/targets/target.h"
#include "tests/wine/wine_harness.h"

namespace panelset::targets {
namespace {

class WindowsTarget : public Target {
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

    // The lock holder is a Windows program too, so that its lock is the one
    // that panelset.exe meets on Windows.
    std::unique_ptr<RecordHold> HoldRecord(const Scene& scene, std::size_t offset) const override {
        auto hold = std::make_unique<LockerRun>();
        wine::Launch launch;
        launch.Args = {wine::WineProgram(), wine::LockerExe(), "NODEINFO.DAT", std::to_string(offset), "241", "15000",
                       "LOCKED.FLG"};
        launch.WorkDir = scene.Drive.Path("WC");
        hold->Locker = wine::Start(launch);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!scene.Drive.Exists("WC/LOCKED.FLG") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        hold->Held = scene.Drive.Exists("WC/LOCKED.FLG");
        if (!hold->Held) hold->Problem = "the lock holder did not start";
        return hold;
    }

private:
    struct LockerRun : RecordHold {
        wine::Running Locker;  // killed with its wine processes when the hold goes
    };
};

}  // namespace

const Target& TargetUnderTest() {
    static const WindowsTarget program;
    return program;
}

}  // namespace panelset::targets
