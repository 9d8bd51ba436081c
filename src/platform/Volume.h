#pragma once

#include <QString>

namespace Platform {

// A mounted volume as the editor sees it. A volume is its mount point: two volumes
// may share a name, never a mount point, so equality looks at the mount point only.
struct Volume {
  QString MountPoint;   // absolute path where the volume is mounted
  QString Name;         // last component of the mount point ("/" for the root)
  QString DisplayName;  // the volume's label when it has one, else its name

  friend bool operator==(const Volume& a, const Volume& b) { return a.MountPoint == b.MountPoint; }
};

}  // namespace Platform
