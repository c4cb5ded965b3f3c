// The Linux program as a target: drive C is the scene's drive.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/blackbox/harness.h"
#include "tests/support/process.h"
#include "tests/targets/target.h"

namespace panelset::targets {
namespace {

using support::ShellQuoted;

// The text of the manual page's example that starts "#!/bin/sh" and names
// itself `name` on its usage line, with the page's escapes undone.
std::string ManualScript(const std::string& name) {
    std::ifstream page(PANELSET_DOC_DIR "/panelset.1");
    std::string line, script;
    bool inExample = false;
    while (std::getline(page, line)) {
        if (line == ".EX") {
            inExample = true;
            script.clear();
            continue;
        }
        if (line == ".EE") {
            if (script.rfind("#!/bin/sh\n# usage: " + name + " ", 0) == 0) return script;
            inExample = false;
        }
        if (!inExample) continue;
        for (std::size_t at = 0; (at = line.find('\\', at)) != std::string::npos; ++at)
            line.replace(at, 2, line[at + 1] == 'e' ? "\\" : std::string(1, line[at + 1]));
        script += line + "\n";
    }
    return {};
}

class LinuxTarget : public NativeTarget {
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

    // The script with the drive's root where the page has /srv/bbs, and the
    // panelset under test first on PATH.
    int RunExample(const Scene& scene, Example example, const std::vector<std::string>& words) const override {
        const std::string name = example == Example::LogOn ? "online.sh" : "logoff.sh";
        std::string script = ManualScript(name);
        EXPECT_FALSE(script.empty()) << name << " is not in the manual page";
        for (std::size_t at = 0; (at = script.find("/srv/bbs", at)) != std::string::npos;)
            script.replace(at, 8, scene.Drive.Root());
        scene.Drive.WriteText(name, script);
        scene.Drive.MakeDir("bin");
        const std::string emulator = blackbox::Emulator();
        const std::string runner = emulator.empty() ? "" : ShellQuoted(emulator) + " ";
        scene.Drive.WriteText("bin/panelset",
                              "#!/bin/sh\nexec " + runner + ShellQuoted(blackbox::PanelsetBinary()) + " \"$@\"\n");
        chmod(scene.Drive.Path("bin/panelset").c_str(), 0755);
        support::ProcessSpec childSpec;
        childSpec.Argv = {"/bin/sh", name};
        childSpec.Argv.insert(childSpec.Argv.end(), words.begin(), words.end());
        childSpec.WorkDir = scene.Drive.Root();
        childSpec.Env = {{{"PATH", scene.Drive.Path("bin") + ":/usr/bin:/bin"}, {"LANG", "C.UTF-8"}}};
        return support::RunProcess(childSpec).ExitCode;
    }
    support::NodeChange LogOffChange() const override { return {true, 1, 0, "", "", {}}; }
    std::optional<int> ExampleRefusal() const override { return 2; }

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
        ~DescriptionLock() override { Release(); }
        // Closing the description drops its locks.
        void Release() override {
            if (Descriptor >= 0) close(Descriptor);
            Descriptor = -1;
        }
    };
};

}  // namespace

const NativeTarget& NativeTargetUnderTest() {
    static const LinuxTarget program;
    return program;
}

const Target& TargetUnderTest() { return NativeTargetUnderTest(); }

}  // namespace panelset::targets
