#include "tests/targets/target.h"

namespace panelset::targets {

void Target::Lay(Scene& scene) const {
    scene.Config.NodeInfoDir = FolderName(scene, scene.NodeInfoFolder);
    scene.Drive.Write("WC/MAKEWILD.DAT", fixtures::BuildMakewild(scene.Config));
    scene.Drive.Write("WC/NODEINFO.DAT", fixtures::BuildNodeInfo(scene.Nodes));
}

}  // namespace panelset::targets
