#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <sys/mount.h>
#include <unistd.h>

#include <vector>

// Runs a tool to its end: whether it succeeded; output (when given) gets what it wrote.
inline bool RunTool(const QString& program, const QStringList& args, QString* output = nullptr) {
  QProcess p;
  p.start(program, args);
  const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (output) *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  return ok;
}

// A card in a reader: an ext4 image on a loop device of its own, mounted where a test
// asks (needs root). Another card put in the same reader is a new file system made on
// the same loop device. Everything it mounted is unmounted and the loop device
// detached when it ends; other tests may use loop devices meanwhile.
class LoopCard {
 public:
  ~LoopCard() {
    for (auto at = mounts_.rbegin(); at != mounts_.rend(); ++at) ::umount2(at->constData(), MNT_DETACH);
    for (const QString& device : attached_) RunTool("losetup", {"-d", device});
  }
  // Makes a 16 MiB image at image and attaches it; false, with the reason in why, when
  // that cannot be done here.
  bool Make(const QString& image, QString* why) {
    if (::geteuid() != 0) return Fail(why, "cannot attach a loop device here (needs root)");
    QFile f(image);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(16 << 20)) return Fail(why, "cannot make an image");
    f.close();
    if (!RunTool("mkfs.ext4", {"-q", "-F", image})) return Fail(why, "mkfs.ext4 is not available");
    image_ = image;
    return Attach() || Fail(why, "cannot attach a loop device here (needs root)");
  }
  // The same card in another reader: the image on another loop device (the first one
  // stays attached, so the number differs), which Device then is.
  bool Attach() {
    // Another test may take the free device first: ask again.
    for (int tries = 0; tries < 20; ++tries, QThread::msleep(50))
      if (QString device; RunTool("losetup", {"--find", "--show", image_}, &device)) {
        attached_ << device;
        Device = device;
        return true;
      }
    return false;
  }
  bool MountAt(const QString& where) { return Mount(QFile::encodeName(Device), where, "ext4"); }
  // A file system of no device, as a stand-in for any other mount.
  bool MountTmpfs(const QString& where) { return Mount("tmpfs", where, "tmpfs"); }
  bool Unmount(const QString& where) {
    const QByteArray at = QFile::encodeName(QDir::cleanPath(where));
    return ::umount2(at.constData(), 0) == 0;
  }
  // Another card in the same reader: a new file system, with a UUID of its own, on the
  // same device (which must not be mounted).
  bool Reformat() { return RunTool("mkfs.ext4", {"-q", "-F", Device}); }

  QString Device;

 private:
  static bool Fail(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
  }
  bool Mount(const QByteArray& source, const QString& where, const char* type) {
    const QByteArray at = QFile::encodeName(QDir::cleanPath(where));
    if (::mount(source.constData(), at.constData(), type, 0, nullptr) != 0) return false;
    mounts_.push_back(at);
    return true;
  }
  QString image_;
  QStringList attached_;
  std::vector<QByteArray> mounts_;
};
