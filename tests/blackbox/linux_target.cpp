// The Linux program as a target: drive C is the scene's drive.
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "tests/blackbox/harness.h"
#include "tests/targets/target.h"

namespace panelset::targets {
namespace {

class LinuxTarget : public Target {
public:
    Program Which() const override { return Program::Linux; }
    std::string LineEnd() const override { return "\n"; }
    std::string FolderName(const Scene&, const std::string& relative) const override {
        std::string name = "C:\\" + relative;
        for (char& c : name)
            if (c == '/') c = '\\';
        return relative.empty() ? name : name + "\\";
    }
    Outcome Run(const Scene& scene, const std::vector<std::string>& args) const override {
        blackbox::RunOptions options;
        options.WorkDir = scene.Drive.Path(scene.WorkDir);
        // The page is read back as UTF-8, the character set of this locale.
        options.Env = {{"PANELSET_DRIVE_C", scene.Drive.Root()}, {"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}};
        for (const auto& [name, value] : scene.Env) options.Env[name] = value;
        const blackbox::RunResult run = blackbox::RunProgram(args, options);
        return {run.ExitCode, run.Stdout, run.Stderr, run.Screen.Text(), run.FailureLine};
    }
    std::vector<std::string> HelpTopics() const override { return {"PANELSET_DRIVE_C=", "man panelset"}; }
    std::vector<std::string> NotInHelp() const override { return {"Windows' own drives", "PANELSET.TXT"}; }

    // The drive's root as the program names it: the host resolves it.
    std::string HostName(const Scene& scene, const std::string& relative) const override {
        const std::string root = std::filesystem::canonical(scene.Drive.Root()).string();
        return relative.empty() ? root : root + "/" + relative;
    }
    std::string FileInWords(const Scene& scene, const std::string& relative) const override {
        std::string dos = "C:\\" + relative;
        for (char& c : dos)
            if (c == '/') c = '\\';
        return dos + " (" + HostName(scene, relative) + " on this host)";
    }
    std::string FoundHereInWords(const Scene& scene, const std::string& relative) const override {
        return FileInWords(scene, relative);
    }
    // An entry off every drive (/usr/bin) is passed over, the rest listed.
    void SearchAlso(Scene& scene, const std::string& relative) const override {
        scene.Env["PATH"] = scene.Drive.Path(relative) + ":/usr/bin:" + scene.Drive.Path("bin");
    }
    std::string RestOfSearch(const Scene& scene) const override { return ", " + HostName(scene, "bin"); }

    std::unique_ptr<RecordHold> HoldRecord(const Scene& scene, std::size_t offset) const override {
        auto hold = std::make_unique<DescriptionLock>();
        const std::string path = scene.Drive.Path("WC/NODEINFO.DAT");
        hold->Descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
        const blackbox::LockAttempt attempt = blackbox::TryRecordLock(hold->Descriptor, path, offset, F_WRLCK);
        hold->Held = attempt.Held;
        hold->Unsupported = attempt.Unsupported;
        hold->Problem = attempt.Problem;
        return hold;
    }

private:
    // An open file description lock, as a node on this machine takes it.
    struct DescriptionLock : RecordHold {
        int Descriptor = -1;
        ~DescriptionLock() override {
            if (Descriptor >= 0) close(Descriptor);
        }
    };
};

}  // namespace

const Target& TargetUnderTest() {
    static const LinuxTarget program;
    return program;
}

}  // namespace panelset::targets
