// panelset.exe under wine as a target: wine's drive Z: is "/", so the
// scene's folders have their Windows names there.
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
};

}  // namespace

const Target& TargetUnderTest() {
    static const WindowsTarget program;
    return program;
}

}  // namespace panelset::targets
