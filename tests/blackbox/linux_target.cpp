// The Linux program as a target: drive C is the scene's drive.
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
};

}  // namespace

const Target& TargetUnderTest() {
    static const LinuxTarget program;
    return program;
}

}  // namespace panelset::targets
