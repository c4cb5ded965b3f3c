// The host names and drive advice of the failure line, over a fixed tree.
#include "platform/posix/failure_naming.h"

#include <gtest/gtest.h>

#include "tests/posix/fake_tree.h"

namespace panelset::posix {
namespace {

// The folder is "wc" and the file "NodeInfo.dat", so an upper-case DOS name reaches them only
// through a lookup that ignores case.
const FakeTree Tree{{
    {"/", EntryKind::Directory},
    {"/srv", EntryKind::Directory},
    {"/srv/bbs", EntryKind::Directory},
    {"/srv/bbs/wc", EntryKind::Directory},
    {"/srv/bbs/wc/NodeInfo.dat", EntryKind::File},
    {"/srv/bbs/work", EntryKind::Directory},
}};

// Only C: gets a root, and the empty strings leave the other drives unmapped. The current
// directory lies below that root, so a relative name has a place on C: to start from.
DriveTable Drives() {
    std::array<std::string, DriveCount> roots;
    roots[DriveC] = "/srv/bbs";
    return MakeDriveTable(roots, "/srv/bbs/work");
}

TEST(FailureHostNames, ExistingNamesInTheHostsSpellingTheRestAsWritten) {
    const DriveTable drives = Drives();
    const DirectoryView view = Tree.View();
    struct Case {
        const char* Dos;
        const char* Host;
    };
    // From the first part that isn't on the host, the rest stays as written. WC becomes "wc", but
    // DATA isn't there, so NODEINFO.DAT behind it keeps its capitals although wc holds a file of
    // that name.
    for (const Case& c : {Case{"C:\\WC\\NODEINFO.DAT", "/srv/bbs/wc/NodeInfo.dat"},
                          Case{"C:\\WC\\DATA\\NODEINFO.DAT", "/srv/bbs/wc/DATA/NODEINFO.DAT"},
                          Case{"C:\\NOWHERE\\WC\\X.DAT", "/srv/bbs/NOWHERE/WC/X.DAT"},
                          Case{"RESP.TXT", "/srv/bbs/work/RESP.TXT"},  // the current directory
                          Case{"..\\WC\\NODEINFO.DAT", "/srv/bbs/wc/NodeInfo.dat"},
                          Case{"C:\\..\\..\\WC\\", "/srv/bbs/wc"},  // ".." stops at the root
                          Case{"D:\\WC\\NODEINFO.DAT", ""}}) {      // no drive D:
        EXPECT_EQ(HostNameOf(drives, view, c.Dos), c.Host) << c.Dos;
    }
}

TEST(FailureHostNames, AdviceOnlyForAnUnmappedDriveOrCLeftAtRoot) {
    const DriveTable mapped = Drives();
    EXPECT_EQ(DriveAdviceFor(mapped, true, "C:\\WC\\NODEINFO.DAT"), "");
    EXPECT_EQ(DriveAdviceFor(mapped, true, "D:\\WC\\NODEINFO.DAT"),
              "drive D: is not mapped: export PANELSET_DRIVE_D=FOLDER, FOLDER being the folder that stands for D:\\");
    // With no roots given, C: falls back to the host's "/", which is what the advice tells the
    // user.
    const DriveTable byDefault = MakeDriveTable({}, "/srv/bbs/work");
    EXPECT_EQ(
        DriveAdviceFor(byDefault, false, "NODEINFO.DAT"),
        "drive C: is / unless mapped: export PANELSET_DRIVE_C=FOLDER, FOLDER being the folder that stands for C:\\");
    // Run in the folder the name lies in: the folder above it stands for the root.
    struct Guess {
        const char* Cwd;
        const char* Dos;
        const char* Folder;
    };
    // The folder is named only if the end of Cwd matches the directories of the DOS name, case
    // ignored. "/srv/bbs/Wc/Data" ends in WC\DATA, which leaves "/srv/bbs"; "/srv/bbs/data/wc" has
    // them in the wrong order and keeps the word FOLDER, as does a name without a drive. A space
    // or a quote in the folder gets it quoted for the shell.
    for (const Guess& g :
         {Guess{"/srv/bbs/wc", "C:\\WC\\NODEINFO.DAT", "/srv/bbs"},
          Guess{"/srv/bbs/Wc/Data", "C:\\WC\\DATA\\NODEINFO.DAT", "/srv/bbs"},
          Guess{"/srv/my bbs/WC", "C:\\WC\\NODEINFO.DAT", "'/srv/my bbs'"},
          Guess{"/srv/it's/WC", "C:\\WC\\NODEINFO.DAT", "'/srv/it'\\''s'"}, Guess{"/WC", "D:\\WC\\NODEINFO.DAT", "/"},
          Guess{"/srv/bbs/work", "C:\\WC\\NODEINFO.DAT", "FOLDER"},
          Guess{"/srv/bbs/data/wc", "C:\\WC\\DATA\\NODEINFO.DAT", "FOLDER"},
          Guess{"/srv/bbs/wc", "WC\\NODEINFO.DAT", "FOLDER"}}) {
        const std::string advice = DriveAdviceFor(MakeDriveTable({}, g.Cwd), false, g.Dos);
        // A name without a colon in second place gets advice about C:, so "WC\NODEINFO.DAT"
        // expects that letter.
        const std::string letter = g.Dos[1] == ':' ? std::string(1, g.Dos[0]) : "C";
        // Compared from "export " to the very end, so a known folder must be the last thing in the
        // line. Advice without that word makes substr throw, which fails the test too.
        EXPECT_EQ(
            advice.substr(advice.find("export ")),
            "export PANELSET_DRIVE_" + letter + "=" +
                (std::string(g.Folder) == "FOLDER" ? "FOLDER, FOLDER being the folder that stands for " + letter + ":\\"
                                                   : g.Folder))
            << g.Cwd << " " << g.Dos;
    }
}

}  // namespace
}  // namespace panelset::posix
