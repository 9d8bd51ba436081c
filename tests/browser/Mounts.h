#pragma once

#include "browser/VolumeFixture.h"

#include <QString>
#include <sys/mount.h>

#include <vector>

// A file system mounted for the length of a test (needs root); unmounted, last
// first, when it ends.
class Mounts {
 public:
  ~Mounts() {
    for (auto it = at_.rbegin(); it != at_.rend(); ++it) ::umount2(it->constData(), MNT_DETACH);
  }
  bool Tmpfs(const QString& where) { return Mount("tmpfs", where, "tmpfs", 0); }
  bool Bind(const QString& from, const QString& where) { return Mount(NativePath(from), where, nullptr, MS_BIND); }
  // Unmounts where at once, as a device pulled out is (what is open on it keeps it).
  bool Unmount(const QString& where) { return ::umount2(NativePath(where).constData(), MNT_DETACH) == 0; }

 private:
  bool Mount(const QByteArray& source, const QString& where, const char* type, unsigned long flags) {
    const QByteArray target = NativePath(where);
    if (::mount(source.constData(), target.constData(), type, flags, nullptr) != 0) return false;
    at_.push_back(target);
    return true;
  }
  std::vector<QByteArray> at_;
};
