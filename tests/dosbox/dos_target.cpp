// PANELSET.COM in DOSBox as a target: each run is a DOS session of its own
// whose drive C: holds the scene's WC folder; what the run left in WC comes
// back to the scene.
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/ci_mode.h"
#include "tests/dosbox/dosbox_harness.h"
#include "tests/targets/target.h"

namespace panelset::targets {
namespace {

void SkipWithoutDosbox() {
    SKIP_OUTSIDE_CI("dosbox is not installed (Debian package dosbox): the DOSBox tests are skipped");
}

constexpr const char* HostFiles[] = {"MAKEWILD.DAT", "NODEINFO.DAT", "PANELSET.ERR"};

class DosTarget : public Target {
public:
    Program Which() const override { return Program::Dos; }
    bool Ready() const override {
        if (!dosbox::FindDosbox().empty()) return true;
        SkipWithoutDosbox();
        return false;
    }
    std::string LineEnd() const override { return "\r\n"; }
    std::string FolderName(const Scene&, const std::string& relative) const override {
        std::string name = "C:\\" + relative;
        for (char& c : name)
            if (c == '/') c = '\\';
        return relative.empty() ? name : name + "\\";
    }
    Outcome Run(const Scene& scene, const std::vector<std::string>& args) const override {
        std::string command = "C:\\PANELSET.COM";
        for (const std::string& arg : args) command += " " + arg;
        Outcome outcome;
        outcome.ExitCode = InSession(scene, {}, command, &outcome.PageText);
        return outcome;
    }
    // The batch pair of doc/examples, called as a BBS calls them, with
    // PANELSET.COM along PATH.
    int RunExample(const Scene& scene, Example example, const std::vector<std::string>& words) const override {
        const std::string name = example == Example::LogOn ? "LOGON.BAT" : "LOGOFF.BAT";
        std::string command = "CALL " + name;
        for (const std::string& word : words) command += " " + (word.empty() ? std::string("\"\"") : word);
        return InSession(scene, {name}, command, nullptr);
    }
    support::NodeChange LogOffChange() const override { return {true, 1, 0, "", "", 0}; }
    std::optional<int> ExampleRefusal() const override { return std::nullopt; }

private:
    // One DOS session: the scene's host files in C:\WC, the command run
    // there; its exit code, -1 when the session failed.
    int InSession(const Scene& scene, const std::vector<std::string>& examples, const std::string& command,
                  std::string* page) const {
        dosbox::Session session;
        session.CopyIn(PANELSET_COM, "PANELSET.COM");
        session.CopyIn(SCRDUMP_COM, "SCRDUMP.COM");
        for (const char* file : HostFiles)
            if (scene.Drive.Exists("WC/" + std::string(file)))
                session.Put(std::string("WC\\") + file, scene.Drive.Read("WC/" + std::string(file)));
        for (const std::string& example : examples)
            session.CopyIn(std::string(PANELSET_SOURCE_DIR) + "/doc/examples/" + example, "WC\\" + example);
        session.Before("PATH C:\\");
        session.Before("CD \\WC");
        session.Command(command);
        if (!session.Run()) {
            ADD_FAILURE() << session.Failure();
            return -1;
        }
        for (const char* file : HostFiles) {
            const std::string relative = "WC/" + std::string(file);
            if (session.Exists(std::string("WC\\") + file))
                scene.Drive.Write(relative, session.Get(std::string("WC\\") + file));
            else std::filesystem::remove(scene.Drive.Path(relative));
        }
        if (page) {
            const dosbox::Screen screen = session.ReadScreen();
            for (int row = 1; row <= screen.Rows; ++row) *page += screen.Text(row) + "\r\n";
        }
        return session.ExitCode();
    }
};

}  // namespace

const Target& TargetUnderTest() {
    static const DosTarget program;
    return program;
}

}  // namespace panelset::targets
