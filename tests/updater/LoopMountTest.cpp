// Real volumes: ext4 and exFAT images labelled as a device in update mode, loop-mounted.
// Needs root (CI runs as root); skips itself where it cannot mount.
#include "platform/Superblock.h"
#include "updater/LinuxCopier.h"
#include "updater/LinuxEjector.h"
#include "updater/LinuxVolumes.h"
#include "updater/TestFiles.h"
#include "updater/core/FakeServices.h"
#include "updater/core/FindDevice.h"
#include "updater/core/FirmwareImages.h"
#include "updater/core/Texts.h"
#include "updater/core/Wizard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Flashwell;

namespace {
bool RunTool(const QString& program, const QStringList& args, QString* output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (output) *output = QString::fromUtf8(p.readAll()).trimmed();
  return ok;
}

bool IsMountPoint(const QString& path) { return QDir::cleanPath(QStorageInfo(path).rootPath()) == path; }

// The process that serves the FUSE file system mounted from device at path; 0 when there is none.
pid_t FuseDaemonOf(const QString& device, const QString& path) {
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t pid = entry.toInt(&number);
    if (!number) continue;
    const QList<QByteArray> args = ReadFile("/proc/" + entry + "/cmdline").split('\0');
    if (args.size() > 2 && args[0].contains("exfat") && args.contains(QFile::encodeName(device)) &&
        args.contains(QFile::encodeName(path)))
      return pid;
  }
  return 0;
}

// Ends the FUSE file system at path as pulling the device out does: its daemon dies, and the
// mount answers "Transport endpoint is not connected" from then on. False when it cannot.
bool PullOut(const QString& device, const QString& path) {
  const pid_t daemon = FuseDaemonOf(device, path);
  if (daemon <= 0 || ::kill(daemon, SIGKILL) != 0) return false;
  struct stat status {};
  for (int tries = 0; tries < 200; ++tries, QThread::msleep(25))
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOTCONN) return true;
  return false;
}

// An image of 16 MiB at path holding an empty file system of type ("ext4", or exFAT for
// "exfat", "exfat-kernel" and "exfat-fuse") labelled label.
bool MakeImage(const QString& path, const QString& label, const QString& type = "ext4") {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || !f.resize(16 << 20)) return false;
  f.close();
  return type.startsWith("exfat") ? RunTool("mkfs.exfat", {"-L", label, path})
                                  : RunTool("mkfs.ext4", {"-q", "-F", "-L", label, path});
}

// Mounts the file system of type on device at path: "exfat" through the kernel's driver or
// else through FUSE, "exfat-kernel" and "exfat-fuse" only so.
bool Mount(const QString& device, const QString& path, const QString& type = "ext4") {
  if (type == "exfat-kernel" || type == "exfat-fuse")
    return RunTool("mount", {"-t", type == "exfat-fuse" ? "exfat-fuse" : "exfat", device, path});
  if (type != "exfat") return RunTool("mount", {device, path});
  return RunTool("mount", {"-t", "exfat", device, path}) || RunTool("mount", {"-t", "exfat-fuse", device, path});
}

// The test's own mounts (below own) after the root: another volume in update mode on the
// machine is not this test's device.
MountList OwnMounts(const QString& own) {
  return [own] {
    QList<MountedVolume> mounts;
    for (const MountedVolume& m : SystemMounts())
      if (mounts.isEmpty() || m.Path.startsWith(own)) mounts << m;
    return mounts;
  };
}

// Unmounts, last first, what is still mounted at the places it was given (a place that is
// busy for a moment, as a FUSE file system letting go of a file, is tried again; one still
// busy then, as after a failed test that holds a file there, is detached lazily), then
// detaches the loop devices it was given (one still in use goes once its last user lets go).
struct Unmount {
  QStringList paths;
  QStringList loops = {};
  ~Unmount() {
    for (auto p = paths.crbegin(); p != paths.crend(); ++p) {
      for (int tries = 0; IsMountPoint(*p) && tries < 100; ++tries)
        if (!RunTool("umount", {*p})) QThread::msleep(50);
      if (IsMountPoint(*p)) RunTool("umount", {"-l", *p});
    }
    for (const QString& loop : loops) RunTool("losetup", {"-d", loop});
  }
};

// The copy and the eject of the real platform, run on the calling thread.
class RealSteps : public Copier, public Ejector {
 public:
  std::shared_ptr<OpenImage> Open(const std::string& path) override { return OpenImageFile(path); }
  void Start(std::shared_ptr<const OpenImage> image, const std::string& volume, StepDone done) override {
    done(LinuxCopier::CopyAndVerify(*image, volume, hooks));
  }
  void Check(std::shared_ptr<const OpenImage> image, const std::string& volume, const std::string& name,
             StepDone done) override {
    checked.push_back(name);
    done(LinuxCopier::CheckCopied(*image, volume, name));
  }
  std::vector<std::string> checked;
  void Start(const std::string& volume, StepDone done) override {
    ejected.push_back(volume);
    done(LinuxEjector().Eject(QString::fromStdString(volume)));
  }
  std::vector<std::string> ejected;
  CopyHooks hooks;
};

class SilentView : public WizardView {
 public:
  void ShowPage(int) override {}
  void SetText(const std::string&, const std::string&) override {}
  void SetProgressVisible(const std::string&, bool) override {}
  void SetWaitCursor(bool) override {}
  void SetButtonEnabled(bool) override {}
  void SetButtonCaption(const std::string&) override {}
  void StopTimer() override {}
  void Quit(int) override {}
};

// The wizard over the real volumes below a temporary folder, with the model's built-in
// image beside them; the device "ZUVA Update" is to be mounted at mount.
class LoopWizard : public ::testing::Test {
 protected:
  LoopWizard() {
    QDir().mkpath(mount);
    QDir().mkpath(second);
    QByteArray firmware = "ORVN-FW-IMG: 2.12           ";
    firmware.append(QByteArray(100000, '\x5a'));
    WriteFile(tmp.filePath("OrivenFW2.12.bin"), firmware);
  }
  // Attaches image to a free loop device (or to the one given) and gives the device.
  QString Attach(const QString& image, const QString& loop = QString()) {
    QString device = loop;
    // A loop device just detached may stay bound until its last user (a FUSE daemon) lets go.
    for (int tries = 0; tries < 100; ++tries, QThread::msleep(50)) {
      if (loop.isEmpty() ? RunTool("losetup", {"--find", "--show", image}, &device)
                         : RunTool("losetup", {loop, image})) {
        unmount.loops << device;
        return device;
      }
      if (loop.isEmpty()) break;
    }
    return QString();
  }
  // Makes an image of type labelled label, mounts it from a loop device at path and puts
  // a file name holding bytes on it. Gives the loop device, or empty when that cannot be
  // done here.
  QString Volume(const QString& image, const QString& label, const QString& type, const QString& path,
                 const QString& name, const QByteArray& bytes) {
    if (!MakeImage(image, label, type)) return QString();
    const QString device = Attach(image);
    if (device.isEmpty() || !Mount(device, path, type)) return QString();
    QDir(path).rmdir("lost+found");
    WriteFile(path + "/" + name, bytes);
    return device;
  }
  // Each image picked in turn with Shift on page 1 is refused as one that lies on the device
  // (the file's name in the message), before anything is deleted.
  void ExpectEachRefusedAsOnTheDevice(const QStringList& picks) {
    keys.shift = true;
    for (const QString& picked : picks) {
      SCOPED_TRACE(picked.toStdString());
      ask.messages.clear();
      ask.answers = {picked.toStdString()};
      wizard.Next();
      EXPECT_EQ(wizard.Page(), 1);
      EXPECT_EQ(ask.messages, std::vector<std::string>{BadImageMessage(
                                  OnDeviceProblem(QFileInfo(picked).fileName().toStdString()), "\n")});
      EXPECT_EQ(Items(mount), "firmware.bin");
    }
  }
  // The names in the volume's top folder, one text.
  std::string Items(const QString& path) const {
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    return QDir(path).entryList(all).join(", ").toStdString();
  }

  QTemporaryDir tmp;
  const QString mount = QDir::cleanPath(tmp.filePath("ZUVA Update"));
  const QString second = QDir::cleanPath(tmp.filePath("again"));
  Unmount unmount{{mount, second}};
  LinuxVolumes volumes{OwnMounts(QDir::cleanPath(tmp.path()) + "/")};
  RealSteps steps;
  SilentView view;
  FakeAsk ask;
  FakeKeys keys;
  FakeResources resources{tmp.path().toStdString()};
  Wizard wizard{WizardServices{&view, &volumes, &steps, &steps, &ask, &keys, &resources, "\n"}};
};
}  // namespace

TEST(LoopMount, FindCopyAndEjectOnARealVolume) {
  QTemporaryDir tmp;
  const QString image = tmp.filePath("device.img");
  const QString mount = QDir::cleanPath(tmp.filePath("ZUVA Update"));
  const QString second = QDir::cleanPath(tmp.filePath("again"));
  QDir().mkpath(mount);
  QDir().mkpath(second);
  if (!MakeImage(image, "ZUVA Update")) GTEST_SKIP() << "mkfs.ext4 is not available";
  if (!RunTool("mount", {"-o", "loop", image, mount})) GTEST_SKIP() << "cannot mount a loop device here (needs root)";
  Unmount unmount{{mount, second}};

  QDir(mount).rmdir("lost+found");
  {
    QFile f(mount + "/firmware.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old firmware");
  }
  LinuxVolumes volumes(OwnMounts(QDir::cleanPath(tmp.path()) + "/"));
  const DeviceSearch search = FindDevice(volumes);
  EXPECT_EQ(search.Volume, mount.toStdString());
  EXPECT_EQ(search.DeviceName, "Oriven");  // from the superblock where the desktop gives no label

  // Another file system mounted over it is told apart; the same one mounted at a second
  // place is not.
  const std::string identity = volumes.VolumeIdentity(mount.toStdString());
  ASSERT_FALSE(identity.empty());
  ASSERT_TRUE(MakeImage(tmp.filePath("other.img"), "ZUVA Update"));
  ASSERT_TRUE(RunTool("mount", {"-o", "loop", tmp.filePath("other.img"), mount}));
  EXPECT_NE(volumes.VolumeIdentity(mount.toStdString()), identity);
  ASSERT_TRUE(RunTool("umount", {mount}));
  EXPECT_EQ(volumes.VolumeIdentity(mount.toStdString()), identity);
  ASSERT_TRUE(RunTool("mount", {LinuxEjector::BlockDeviceOf(mount), second}));
  EXPECT_EQ(volumes.VolumeIdentity(second.toStdString()), identity);

  QByteArray firmware = "ORVN-FW-IMG: 2.12           ";
  firmware.append(QByteArray(200000, '\x5a'));
  {
    QFile f(tmp.filePath("OrivenFW2.12.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(firmware);
  }
  ASSERT_TRUE(volumes.RemoveTopLevelItem(mount.toStdString(), "firmware.bin"));
  const StepResult copy =
      LinuxCopier::CopyAndVerify(*OpenImageFile(tmp.filePath("OrivenFW2.12.bin").toStdString()), mount.toStdString());
  EXPECT_TRUE(copy.ok()) << copy.Reason;
  QFile copied(mount + "/OrivenFW2.12.bin");
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), firmware);
  copied.close();

  // Ejected at one place, the device stays mounted at the other, where the wizard finds it.
  const StepResult eject = LinuxEjector().Eject(mount);
  EXPECT_TRUE(eject.ok()) << eject.Reason;
  EXPECT_FALSE(IsMountPoint(mount));
  EXPECT_EQ(volumes.VolumeIdentity(second.toStdString()), identity);
  const StepResult again = LinuxEjector().Eject(second);
  EXPECT_TRUE(again.ok()) << again.Reason;
  EXPECT_FALSE(IsMountPoint(second));
}

// Another file system on the device node of the recognised one (another stick in the same
// port) is no device: its firmware.bin stays. The swap happens while the open dialog of
// Shift+Next is up (the device watch is off by then).
class LoopSwap : public LoopWizard, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(LoopSwap, AnotherFileSystemOnTheSameDeviceIsNotTheDevice) {
  const auto [recognised, other] = GetParam();
  const QString loop = Volume(tmp.filePath("device.img"), "ZUVA Update", recognised, mount, "firmware.bin", "old");
  if (loop.isEmpty()) GTEST_SKIP() << "cannot make and mount " << recognised << " on a loop device here";
  if (!MakeImage(tmp.filePath("other.img"), "ZUVA Update", other)) GTEST_SKIP() << "cannot make " << other;
  ASSERT_NE(Platform::ReadSuperblock(tmp.filePath("other.img")).Uuid, Platform::ReadSuperblock(tmp.filePath("device.img")).Uuid);
  wizard.Next();
  ASSERT_EQ(wizard.Page(), 1);

  bool swapped = false;
  QString failedStep;
  ask.whileOpen = [&, loop = loop, other = other] {
    if (!RunTool("umount", {mount})) failedStep = "umount";
    else if (!RunTool("losetup", {"-d", loop})) failedStep = "losetup -d";
    else if (Attach(tmp.filePath("other.img"), loop) != loop) failedStep = "attaching the other image";
    else {
      // Just attached, the device may still be read by the system's probes: mount it again
      // a little later rather than fail.
      for (int tries = 0; tries < 40 && !swapped; ++tries) {
        if (tries) QThread::msleep(50);
        swapped = Mount(loop, mount, other);
      }
      if (!swapped) failedStep = "mounting the other image";
    }
    QDir(mount).rmdir("lost+found");
    if (swapped) WriteFile(mount + "/firmware.bin", "someone else's");
  };
  ask.answers = {tmp.filePath("OrivenFW2.12.bin").toStdString()};
  keys.shift = true;
  wizard.Next();
  ASSERT_TRUE(swapped) << "the swap failed at " << failedStep.toStdString();
  EXPECT_EQ(wizard.Page(), 0);
  EXPECT_EQ(ask.messages, std::vector<std::string>{NotFoundMessage("\n")});
  EXPECT_EQ(Items(mount), "firmware.bin");
  EXPECT_EQ(ReadFile(mount + "/firmware.bin").toStdString(), "someone else's");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, LoopSwap,
                         ::testing::Values(std::pair{"exfat", "exfat"}, std::pair{"exfat", "ext4"},
                                           std::pair{"ext4", "ext4"}),
                         [](const auto& info) { return std::string(info.param.first) + "_to_" + info.param.second; });

// The device's volume is unmounted and another one mounted at its place before the eject:
// that one is never ejected. Mounted again elsewhere, the device is ejected there.
TEST_F(LoopWizard, AnotherVolumeAtTheDevicesPlaceIsNotEjected) {
  if (Volume(tmp.filePath("device.img"), "ZUVA Update", "ext4", mount, "firmware.bin", "old").isEmpty())
    GTEST_SKIP() << "cannot mount a loop device here (needs root)";
  for (int page : {1, 2, 4}) {  // found, emptied, copied
    wizard.Next();
    ASSERT_EQ(wizard.Page(), page) << (ask.messages.empty() ? "" : ask.messages.back());
  }
  const QString device = LinuxEjector::BlockDeviceOf(mount);
  ASSERT_TRUE(RunTool("umount", {mount}));
  ASSERT_FALSE(Volume(tmp.filePath("photos.img"), "Oriven AVS", "ext4", mount, "photo.jpg", "a photo").isEmpty());

  wizard.Next();
  EXPECT_TRUE(steps.ejected.empty());
  EXPECT_TRUE(IsMountPoint(mount));
  EXPECT_EQ(Items(mount), "photo.jpg");
  EXPECT_EQ(wizard.Page(), 4);
  EXPECT_EQ(ask.messages,
            std::vector<std::string>{EjectFailureMessage("Oriven", "The device is no longer mounted.", "\n")});

  ASSERT_TRUE(Mount(device, second));
  wizard.Next();
  EXPECT_EQ(steps.ejected, std::vector<std::string>{second.toStdString()});
  EXPECT_FALSE(IsMountPoint(second));
  EXPECT_EQ(Items(mount), "photo.jpg");
  EXPECT_EQ(wizard.Page(), 5);
}

// The device is pulled out during the copy, after the image was written and before it was
// flushed: the FUSE exFAT file system goes away ("Transport endpoint is not connected"), and
// the copier cannot remove what it wrote. Plugged in again, the volume holds an empty
// unverified copy and nothing else. A restarted wizard recognises the device by it, deletes
// it unasked and finishes the update.
TEST_F(LoopWizard, AnUpdateInterruptedByTheDevicesRemovalIsFinishedAfterARestart) {
  const QString loop = Volume(tmp.filePath("device.img"), "ZUVA Update", "exfat", mount, "firmware.bin", "old");
  if (loop.isEmpty()) GTEST_SKIP() << "cannot make and mount exFAT on a loop device here";
  if (!FuseDaemonOf(loop, mount)) GTEST_SKIP() << "exFAT is not mounted through FUSE here";
  for (int page : {1, 2}) {  // found, emptied
    wizard.Next();
    ASSERT_EQ(wizard.Page(), page) << (ask.messages.empty() ? "" : ask.messages.back());
  }
  bool pulled = false;
  steps.hooks.Sync = [&](int fd) {
    pulled = PullOut(loop, mount);
    return ::fsync(fd);
  };
  wizard.Next();
  ASSERT_TRUE(pulled) << "the FUSE daemon could not be ended";
  EXPECT_EQ(wizard.Page(), 2);
  ASSERT_EQ(ask.messages.size(), 1u);
  EXPECT_NE(ask.messages[0].find("Transport endpoint is not connected"), std::string::npos) << ask.messages[0];

  // Plugged in again.
  ASSERT_TRUE(RunTool("umount", {mount}) || RunTool("umount", {"-l", mount}));
  ASSERT_TRUE(Mount(loop, mount, "exfat"));
  EXPECT_EQ(Items(mount), kUnverifiedCopyName);
  EXPECT_EQ(QFileInfo(mount + "/" + kUnverifiedCopyName).size(), 0);

  FakeAsk restartedAsk;
  Wizard restarted{WizardServices{&view, &volumes, &steps, &steps, &restartedAsk, &keys, &resources, "\n"}};
  steps.hooks = {};
  for (int page : {1, 2, 4, 5}) {  // found, emptied, copied, ejected
    restarted.Next();
    ASSERT_EQ(restarted.Page(), page) << (restartedAsk.messages.empty() ? "" : restartedAsk.messages.back());
    if (page == 4) {
      EXPECT_EQ(Items(mount), "OrivenFW2.12.bin");
      EXPECT_EQ(ReadFile(mount + "/OrivenFW2.12.bin"), ReadFile(tmp.filePath("OrivenFW2.12.bin")));
    }
  }
  EXPECT_TRUE(restartedAsk.messages.empty());
  EXPECT_FALSE(IsMountPoint(mount));
}

namespace {
// A firmware image of the size given, its version in the header.
QByteArray Image(const QByteArray& version, int size) {
  QByteArray bytes = "ORVN-FW-IMG:" + version.leftJustified(16, ' ');
  return bytes.append(QByteArray(size - bytes.size(), '\x5a'));
}
}  // namespace

// The device's own firmware.bin picked with Shift, directly, through a link, through a
// second mount of the device's file system, through the device mounted again at a place
// the volume list leaves out (as a folder under /sys is) or through a read-only overlay
// whose lower layer is the device, is refused before anything is deleted; a copy on the
// computer is taken.
class LoopImageOnDevice : public LoopWizard, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoopImageOnDevice, IsRefusedBeforeAnythingIsDeleted) {
  const QByteArray old = Image("2.11", 50000);
  const QString loop = Volume(tmp.filePath("device.img"), "ZUVA Update", GetParam(), mount, "firmware.bin", old);
  if (loop.isEmpty()) GTEST_SKIP() << "cannot make and mount " << GetParam() << " on a loop device here (needs root)";
  ASSERT_TRUE(QFile::link(mount + "/firmware.bin", tmp.filePath("link.bin")));
  QStringList picks{mount + "/firmware.bin", tmp.filePath("link.bin")};
  if (Mount(loop, second, GetParam()))
    picks << second + "/firmware.bin";
  else
    std::cout << "[ SKIPPED  ] a second mount of " << GetParam() << " (the driver takes a device once)\n";
  QTemporaryDir unlisted;  // outside this test's own mounts, which alone are listed
  const QString bound = QDir::cleanPath(unlisted.path()), overlay = tmp.filePath("overlay");
  QDir().mkpath(overlay);
  QDir().mkpath(tmp.filePath("empty"));
  const Unmount views{{bound, overlay}};
  ASSERT_TRUE(RunTool("mount", {"--bind", mount, bound}));
  ASSERT_TRUE(RunTool("mount", {"-t", "overlay", "overlay", "-o", "ro,lowerdir=" + mount + ":" + tmp.filePath("empty"),
                                overlay}));
  picks << bound + "/firmware.bin" << overlay + "/firmware.bin";
  wizard.Next();
  ASSERT_EQ(wizard.Page(), 1);
  ExpectEachRefusedAsOnTheDevice(picks);
  EXPECT_EQ(ReadFile(mount + "/firmware.bin"), old);
  WriteFile(tmp.filePath("copy.bin"), old);
  ask.answers = {tmp.filePath("copy.bin").toStdString()};
  wizard.Next();
  EXPECT_EQ(wizard.Page(), 2);
  EXPECT_EQ(Items(mount), "");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, LoopImageOnDevice, ::testing::Values("ext4", "exfat"),
                         [](const auto& info) { return std::string(info.param); });

// Another volume mounted over the device's mount point, or over a folder above it, before
// the eject: the device is still mounted beneath. Nothing is ejected or unmounted, and the
// message says so and where; once the other volume is unmounted, Next ejects the device.
class LoopCovered : public LoopWizard, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(LoopCovered, TheDeviceIsSaidToBeCoveredAndWhere) {
  const auto [coverType, above] = GetParam();
  const QString parent = tmp.filePath("media"), place = parent + "/ZUVA Update";
  QDir().mkpath(place);
  unmount.paths << place;
  if (Volume(tmp.filePath("device.img"), "ZUVA Update", "ext4", place, "firmware.bin", "old").isEmpty())
    GTEST_SKIP() << "cannot mount a loop device here (needs root)";
  for (int page : {1, 2, 4}) {  // found, emptied, copied
    wizard.Next();
    ASSERT_EQ(wizard.Page(), page) << (ask.messages.empty() ? "" : ask.messages.back());
  }
  const QString cover = above ? parent : place;
  unmount.paths << cover;
  const bool covered = std::string(coverType) == "tmpfs"
                           ? RunTool("mount", {"-t", "tmpfs", "-o", "size=1m", "cover", cover})
                           : !Volume(tmp.filePath("cover.img"), "Oriven AVS", "ext4", cover, "photo.jpg", "a photo")
                                  .isEmpty();
  ASSERT_TRUE(covered);
  // Only this test's own mounts: tests running beside it mount and unmount their own.
  const auto ownMounts = [&] {
    const QByteArray own = QDir::cleanPath(tmp.path()).toUtf8();
    QByteArrayList lines;
    for (const QByteArray& line : SystemMountTable().split('\n'))
      if (line.contains(own)) lines << line;
    return lines.join('\n').toStdString();
  };
  const std::string tableBefore = ownMounts();
  ASSERT_FALSE(tableBefore.empty());

  wizard.Next();
  EXPECT_TRUE(steps.ejected.empty());
  EXPECT_EQ(ownMounts(), tableBefore);  // nothing unmounted
  EXPECT_EQ(wizard.Page(), 4);
  EXPECT_EQ(ask.messages, std::vector<std::string>{CoveredMessage("Oriven", place.toStdString(),
                                                                  cover.toStdString(), "\n")});

  ASSERT_TRUE(RunTool("umount", {cover}));
  wizard.Next();
  EXPECT_EQ(steps.ejected, std::vector<std::string>{place.toStdString()});
  EXPECT_FALSE(IsMountPoint(place));
  EXPECT_EQ(wizard.Page(), 5);
}

INSTANTIATE_TEST_SUITE_P(Covers, LoopCovered,
                         ::testing::Values(std::pair{"tmpfs", false}, std::pair{"ext4", false},
                                           std::pair{"tmpfs", true}),
                         [](const auto& info) {
                           return std::string(info.param.first) + (info.param.second ? "_above" : "_at_its_place");
                         });

// A delete that the volume refuses says why: a read-only volume, a file in use (another
// file mounted over it), a file the system does not let anyone change. Nothing is deleted.
// A folder named firmware.bin is no firmware file: the volume is no device, and nothing in
// the folder is touched.
class LoopRefusal : public LoopWizard, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoopRefusal, SaysWhyAndDeletesNothing) {
  const std::string how = GetParam();
  const QByteArray old = Image("2.11", 5000);
  if (Volume(tmp.filePath("device.img"), "ZUVA Update", "ext4", mount, "firmware.bin", old).isEmpty())
    GTEST_SKIP() << "cannot mount a loop device here (needs root)";
  std::string reason;
  if (how == "read-only") {
    ASSERT_TRUE(RunTool("mount", {"-o", "remount,ro", mount}));
    reason = "firmware.bin: Read-only file system";
  } else if (how == "in use") {
    WriteFile(tmp.filePath("over"), "another file");
    unmount.paths << mount + "/firmware.bin";
    ASSERT_TRUE(RunTool("mount", {"--bind", tmp.filePath("over"), mount + "/firmware.bin"}));
    reason = "firmware.bin: Device or resource busy";
  } else if (how == "immutable") {
    ASSERT_TRUE(RunTool("chattr", {"+i", mount + "/firmware.bin"}));
    reason = "firmware.bin: Operation not permitted";
  } else {  // a folder
    QFile::remove(mount + "/firmware.bin");
    QDir().mkpath(mount + "/firmware.bin");
    WriteFile(mount + "/firmware.bin/inside", "inside");
  }
  const QByteArray before = ReadFile(mount + "/firmware.bin");
  wizard.Next();
  if (how == "a folder") {
    EXPECT_EQ(wizard.Page(), 0);
    EXPECT_EQ(ask.messages, std::vector<std::string>{NotFoundMessage("\n")});
    EXPECT_EQ(ReadFile(mount + "/firmware.bin/inside"), "inside");
    EXPECT_EQ(Items(mount), "firmware.bin");
    return;
  }
  ASSERT_EQ(wizard.Page(), 1);
  wizard.Next();
  EXPECT_EQ(wizard.Page(), 1);
  EXPECT_EQ(ask.messages, std::vector<std::string>{NotDeletedMessage(reason, "\n")});
  EXPECT_EQ(Items(mount), "firmware.bin");
  EXPECT_EQ(ReadFile(mount + "/firmware.bin"), before);
  if (how == "immutable") RunTool("chattr", {"-i", mount + "/firmware.bin"});
}

INSTANTIATE_TEST_SUITE_P(Causes, LoopRefusal, ::testing::Values("read-only", "in use", "immutable", "a folder"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });


namespace {
// A test name from a file system's type ("exfat-fuse": "exfat_fuse").
std::string TypeName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// The real volumes, but a file is never found to lie on the device, as with a view of the
// device that the check of the image's file system does not see through.
class BlindVolumes : public LinuxVolumes {
 public:
  using LinuxVolumes::LinuxVolumes;
  bool FileLiesOn(const std::string&, const std::string&) override { return false; }
};
}  // namespace

// The device's own firmware.bin picked through a bind mount of the device at a place that the
// volume list leaves out: the image is never destroyed. It is refused before anything is
// deleted, or, where the check does not see that it lies on the device, copied from the file
// opened before the old firmware was deleted: the device ends with the image, whole.
class LoopImageView : public LoopWizard, public ::testing::WithParamInterface<bool> {};

TEST_P(LoopImageView, TheImageIsNeverDestroyed) {
  const bool blind = GetParam();
  const QByteArray old = Image("2.11", 50000);
  if (Volume(tmp.filePath("device.img"), "ZUVA Update", "ext4", mount, "firmware.bin", old).isEmpty())
    GTEST_SKIP() << "cannot mount a loop device here (needs root)";
  QTemporaryDir outside;  // not below tmp: the volume list leaves it out
  const QString place = QDir::cleanPath(outside.filePath("view"));
  QDir().mkpath(place);
  Unmount viewMount{{place}};
  ASSERT_TRUE(RunTool("mount", {"--bind", mount, place}));
  BlindVolumes blindVolumes{OwnMounts(QDir::cleanPath(tmp.path()) + "/")};
  Wizard own{WizardServices{&view, blind ? &blindVolumes : &volumes, &steps, &steps, &ask, &keys, &resources, "\n"}};
  own.Next();
  ASSERT_EQ(own.Page(), 1);
  keys.shift = true;
  ask.answers = {(place + "/firmware.bin").toStdString()};
  own.Next();
  if (own.Page() == 2) own.Next();  // the copy
  if (blind || own.Page() != 1) {
    EXPECT_EQ(own.Page(), 4);
    EXPECT_EQ(ask.messages, std::vector<std::string>{});
  } else {
    EXPECT_EQ(ask.messages, std::vector<std::string>{BadImageMessage(OnDeviceProblem("firmware.bin"), "\n")});
  }
  EXPECT_EQ(Items(mount), "firmware.bin");
  EXPECT_EQ(ReadFile(mount + "/firmware.bin"), old);
}

INSTANTIATE_TEST_SUITE_P(Checks, LoopImageView, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BlindToTheView" : "AsTheyAre"; });

// An image whose name the device's file system cannot hold is refused before anything is
// deleted, saying why; an image with a name it can hold is taken next. exFAT through FUSE and
// through the kernel's driver (where the kernel has one).
class LoopName : public LoopWizard, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoopName, AnImageNameTheDeviceCannotHoldIsRefusedBeforeAnythingIsDeleted) {
  const QByteArray old = Image("2.11", 5000);
  if (Volume(tmp.filePath("device.img"), "ZUVA Update", GetParam(), mount, "firmware.bin", old).isEmpty())
    GTEST_SKIP() << "cannot make and mount " << GetParam() << " on a loop device here";
  wizard.Next();
  ASSERT_EQ(wizard.Page(), 1);
  keys.shift = true;
  const struct {
    const char* name;
    const char* what;
  } cases[] = {
      {"fw:2.12?.bin", "\":\" and \"?\""},
      {"fw|2.12.bin", "\"|\""},
      {"<fw*2.12>.bin", "\"*\", \"<\" and \">\""},
      {"fw \"2.12\".bin", "\"\"\""},
      {"fw\t2.12.bin", "control characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(tmp.filePath(c.name), Image("2.12", 5000));
    ask.messages.clear();
    ask.answers = {tmp.filePath(c.name).toStdString()};
    wizard.Next();
    EXPECT_EQ(wizard.Page(), 1);
    EXPECT_EQ(ask.messages, std::vector<std::string>{BadImageMessage(NameNotHeldProblem(c.name, c.what), "\n")});
    EXPECT_EQ(Items(mount), "firmware.bin");
    EXPECT_EQ(ReadFile(mount + "/firmware.bin"), old);
  }
  WriteFile(tmp.filePath("fw 2.12 (a+b,c;d=e[f]).bin"), Image("2.12", 5000));
  ask.answers = {tmp.filePath("fw 2.12 (a+b,c;d=e[f]).bin").toStdString()};
  wizard.Next();
  EXPECT_EQ(wizard.Page(), 2);
  wizard.Next();
  EXPECT_EQ(wizard.Page(), 4);
  EXPECT_EQ(Items(mount), "fw 2.12 (a+b,c;d=e[f]).bin");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, LoopName, ::testing::Values("exfat-fuse", "exfat-kernel"), TypeName);

// The copier on a real volume: the read-back reads the medium, not what the computer caches
// of it (a byte changed underneath the caches after the flush is found); an item of the
// image's name is never replaced, also where the file system refuses RENAME_NOREPLACE (exFAT
// through FUSE); a rename the file system refuses says so.
class LoopCopier : public LoopWizard, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoopCopier, ReadsTheMediumBackAndReplacesNothing) {
  const QString type = GetParam(), medium = tmp.filePath("device.img");
  if (Volume(medium, "ZUVA Update", type, mount, "firmware.bin", "old").isEmpty())
    GTEST_SKIP() << "cannot make and mount " << GetParam() << " on a loop device here";
  const QByteArray mine = "a user's own file that happens to have the name";
  QByteArray image;
  // Changes one byte of the copy on the medium (the loop device's image file), which neither
  // the copy's cached pages nor the device's see.
  const auto changeOnTheMedium = [&](const std::string&) {
    QFile f(medium);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qsizetype at = f.readAll().indexOf(image.left(64));
    ASSERT_GE(at, 0) << "the copy is not on the medium";
    ASSERT_TRUE(f.seek(at + 1000));
    ASSERT_EQ(f.write(QByteArray(1, char(image[1000] ^ 0x5a))), 1);
  };
  const QString named = "OrivenFW2.12.bin";
  const struct {
    const char* what;
    QString name;  // of the image
    CopyHooks hooks;
    bool before;  // a file of the image's name is there before the copy
    StepResult::Kind outcome;
    const char* reason;  // a part of it
    QStringList after;
    const QByteArray* bytes;  // of the image's name afterwards
  } cases[] = {
      {"copied, read back from the medium and renamed", named, {}, false, StepResult::Kind::Ok, "", {named}, &image},
      {"the medium changes underneath the caches", named, {{}, changeOnTheMedium}, false,
       StepResult::Kind::Mismatch, "", {}, nullptr},
      {"a file of the image's name is there", named, {}, true, StepResult::Kind::Failed,
       "could not be renamed to OrivenFW2.12.bin: File exists", {named}, &mine},
      {"a file of the image's name appears before the rename", named,
       {{}, [&](const std::string&) { WriteFile(mount + "/" + named, mine); }}, false, StepResult::Kind::Failed,
       "could not be renamed to OrivenFW2.12.bin: File exists", {named}, &mine},
      {"a name the file system cannot hold", "fw:2.12?.bin", {}, false, StepResult::Kind::Failed,
       "could not be renamed to fw:2.12?.bin", {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.name != named && type == "ext4") continue;  // ext4 holds any name
    for (const QString& item : QDir(mount).entryList(QDir::Files | QDir::Hidden)) QFile::remove(mount + "/" + item);
    if (c.before) WriteFile(mount + "/" + named, mine);
    image = Image("2.12", 300000);
    for (qsizetype i = 28; i < image.size(); ++i) image[i] = char(QRandomGenerator::global()->bounded(256));
    WriteFile(tmp.filePath(c.name), image);
    const StepResult r =
        LinuxCopier::CopyAndVerify(*OpenImageFile(tmp.filePath(c.name).toStdString()), mount.toStdString(), c.hooks);
    EXPECT_EQ(r.Outcome, c.outcome) << r.Reason;
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << r.Reason;
    EXPECT_EQ(QDir(mount).entryList(QDir::Files | QDir::Hidden), c.after);
    if (c.bytes) {
      EXPECT_EQ(ReadFile(mount + "/" + named), *c.bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, LoopCopier, ::testing::Values("ext4", "exfat-fuse", "exfat-kernel"), TypeName);

// The device's folder cannot be flushed after the copy was given the image's name: the step
// fails and says so, and the copy is removed, so that the device holds what an update
// interrupted after the delete leaves. A restarted wizard recognises it and finishes the update.
TEST_F(LoopWizard, AFolderThatCannotBeFlushedAfterTheRenameIsFinishedAfterARestart) {
  if (Volume(tmp.filePath("device.img"), "ZUVA Update", "ext4", mount, "firmware.bin", "old").isEmpty())
    GTEST_SKIP() << "cannot mount a loop device here (needs root)";
  for (int page : {1, 2}) {  // found, emptied
    wizard.Next();
    ASSERT_EQ(wizard.Page(), page) << (ask.messages.empty() ? "" : ask.messages.back());
  }
  steps.hooks.SyncFolder = [&](int folder) {
    return QFile::exists(mount + "/OrivenFW2.12.bin") ? (errno = EIO, -1) : ::fsync(folder);
  };
  wizard.Next();
  EXPECT_EQ(wizard.Page(), 2);
  EXPECT_EQ(ask.messages, std::vector<std::string>{CopyErrorMessage(
                              "flushing " + mount.toStdString() + ": Input/output error", "\n")});
  EXPECT_EQ(Items(mount), "");

  FakeAsk restartedAsk;
  Wizard restarted{WizardServices{&view, &volumes, &steps, &steps, &restartedAsk, &keys, &resources, "\n"}};
  steps.hooks = {};
  for (int page : {1, 2, 4}) {  // found, nothing to delete, copied
    restarted.Next();
    ASSERT_EQ(restarted.Page(), page) << (restartedAsk.messages.empty() ? "" : restartedAsk.messages.back());
  }
  EXPECT_EQ(Items(mount), "OrivenFW2.12.bin");
  EXPECT_EQ(ReadFile(mount + "/OrivenFW2.12.bin"), ReadFile(tmp.filePath("OrivenFW2.12.bin")));
}

// The device is pulled out after the verified copy was given the image's name and before the
// folder was flushed: exFAT through FUSE loses its daemon (the flush fails), ext4 is unmounted
// lazily (the flush reaches the file system, which is gone from its place). Plugged in again,
// the device holds the image alone, byte for byte. The same wizard finishes the update from
// there without a copy or a question about the image, and so does a restarted one, which then
// ejects the device.
class LoopReached : public LoopWizard, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoopReached, AnUpdateThatReachedTheDeviceIsFinished) {
  const QString type = GetParam();
  const QString loop = Volume(tmp.filePath("device.img"), "ZUVA Update", type, mount, "firmware.bin", "old");
  if (loop.isEmpty()) GTEST_SKIP() << "cannot make and mount " << GetParam() << " on a loop device here (needs root)";
  const bool fuse = type != "ext4";
  if (fuse && !FuseDaemonOf(loop, mount)) GTEST_SKIP() << "exFAT is not mounted through FUSE here";
  const QByteArray image = ReadFile(tmp.filePath("OrivenFW2.12.bin"));
  for (int page : {1, 2}) {  // found, emptied
    wizard.Next();
    ASSERT_EQ(wizard.Page(), page) << (ask.messages.empty() ? "" : ask.messages.back());
  }
  bool pulled = false;
  steps.hooks.SyncFolder = [&](int folder) {
    if (!pulled && QFileInfo::exists(mount + "/OrivenFW2.12.bin"))  // renamed
      pulled = fuse ? PullOut(loop, mount) : RunTool("umount", {"-l", mount});
    return ::fsync(folder);
  };
  wizard.Next();
  ASSERT_TRUE(pulled) << "the device could not be pulled out";
  steps.hooks = {};
  const std::vector<std::string> onTheWay = ask.messages;  // the copy's error, or the device not found
  ASSERT_EQ(onTheWay.size(), 1u);
  EXPECT_EQ(onTheWay[0].rfind(fuse ? "Error Copying File!" : "QV Device Not Found!", 0), 0u) << onTheWay[0];

  // Plugged in again.
  if (fuse) {
    ASSERT_TRUE(RunTool("umount", {mount}) || RunTool("umount", {"-l", mount}));
  }
  ASSERT_TRUE(Mount(loop, mount, type));
  ASSERT_EQ(Items(mount), "OrivenFW2.12.bin");
  ASSERT_EQ(ReadFile(mount + "/OrivenFW2.12.bin"), image);

  for (int clicks = 0; clicks < 3 && wizard.Page() != 4 && ask.messages.size() == onTheWay.size(); ++clicks)
    wizard.Next();
  EXPECT_EQ(wizard.Page(), 4);
  EXPECT_EQ(ask.messages, onTheWay);
  EXPECT_EQ(steps.checked, std::vector<std::string>{"OrivenFW2.12.bin"});
  EXPECT_EQ(Items(mount), "OrivenFW2.12.bin");

  FakeAsk restartedAsk;
  RealSteps restartedSteps;
  Wizard restarted{WizardServices{&view, &volumes, &restartedSteps, &restartedSteps, &restartedAsk, &keys, &resources,
                                  "\n"}};
  for (int page : {1, 4, 5}) {  // found, found to be updated, ejected
    restarted.Next();
    ASSERT_EQ(restarted.Page(), page) << (restartedAsk.messages.empty() ? "" : restartedAsk.messages.back());
    if (page == 4) {
      EXPECT_EQ(Items(mount), "OrivenFW2.12.bin");
      EXPECT_EQ(ReadFile(mount + "/OrivenFW2.12.bin"), image);
    }
  }
  EXPECT_TRUE(restartedAsk.messages.empty());
  EXPECT_EQ(restartedSteps.checked, std::vector<std::string>{"OrivenFW2.12.bin"});
  EXPECT_FALSE(IsMountPoint(mount));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, LoopReached, ::testing::Values("ext4", "exfat-fuse"), TypeName);

namespace {
// A process in a mount namespace of its own, in which place shows the folder given, holding
// that folder's firmware.bin open. Ended when it goes.
struct HolderInAnotherNamespace {
  pid_t pid = -1;
  int fd = -1;  // its descriptor of the file
  HolderInAnotherNamespace(const QString& folder, const QString& place) {
    const QByteArray from = QFile::encodeName(folder), at = QFile::encodeName(place);
    const QByteArray file = at + "/firmware.bin";
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      int held = -1;
      if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
          ::mount(from.constData(), at.constData(), nullptr, MS_BIND, nullptr) == 0)
        held = ::open(file.constData(), O_RDONLY);
      if (::write(ready[1], &held, sizeof held) != sizeof held || held < 0) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    if (pid < 0 || ::read(ready[0], &fd, sizeof fd) != sizeof fd) fd = -1;
    ::close(ready[0]);
  }
  ~HolderInAnotherNamespace() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  QString Link() const { return "/proc/" + QString::number(pid) + "/fd/" + QString::number(fd); }
};
}  // namespace

// The image chosen is the device's own file, whatever path leads to it: the device's
// firmware.bin through a link to /proc/PID/fd/N of a process in another mount namespace (the
// path that link shows leads to a file of the computer here), or an image inside a file
// system image that is itself the device's firmware.bin, mounted through a loop device. Either
// is refused before anything is deleted.
TEST_F(LoopWizard, TheImageHeldIsToldToLieOnTheDeviceWhateverPathLeadsToIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: loop devices, mounts and another mount namespace";
  const QByteArray container = [&] {
    // A small ext4 image holding an image of its own, to be the device's firmware.bin.
    const QString path = tmp.filePath("container.img");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(2 << 20)) return QByteArray();
    f.close();
    return RunTool("mkfs.ext4", {"-q", "-F", path}) ? ReadFile(path) : QByteArray();
  }();
  if (container.isEmpty()) GTEST_SKIP() << "mkfs.ext4 is not available";
  if (Volume(tmp.filePath("device.img"), "ZUVA Update", "ext4", mount, "firmware.bin", container).isEmpty())
    GTEST_SKIP() << "cannot mount a loop device here (needs root)";
  wizard.Next();
  ASSERT_EQ(wizard.Page(), 1);

  // Here, the place shows a file of the computer.
  const QString place = tmp.filePath("place");
  QDir().mkpath(place);
  WriteFile(place + "/firmware.bin", Image("1.00", 5000));
  const HolderInAnotherNamespace holder(mount, place);
  ASSERT_GE(holder.fd, 0) << "no process holds the device's file in another mount namespace";
  ASSERT_TRUE(QFile::link(holder.Link(), tmp.filePath("held.bin")));

  // The device's firmware.bin mounted as a file system, holding an image.
  const QString inside = tmp.filePath("inside");
  QDir().mkpath(inside);
  QString containerLoop;
  ASSERT_TRUE(RunTool("losetup", {"--find", "--show", mount + "/firmware.bin"}, &containerLoop));
  const Unmount containerMount{{inside}, {containerLoop}};
  ASSERT_TRUE(RunTool("mount", {containerLoop, inside}));
  WriteFile(inside + "/OrivenFW9.99.bin", Image("9.99", 5000));

  ExpectEachRefusedAsOnTheDevice({tmp.filePath("held.bin"), inside + "/OrivenFW9.99.bin"});
  EXPECT_EQ(ReadFile(place + "/firmware.bin"), Image("1.00", 5000));
  ASSERT_TRUE(RunTool("umount", {inside}));
  EXPECT_EQ(ReadFile(mount + "/firmware.bin").size(), container.size());
}

namespace {
constexpr uid_t kUser = 4242;

// Runs step in a child process that has become the ordinary user kUser (of the group of the
// same number), and gives back its outcome, whether it was cache only, and its reason.
StepResult AsUser(const std::function<StepResult()>& step) {
  int answer[2];
  if (::pipe(answer) != 0) return {StepResult::Kind::Failed, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    std::string text = "2" "0" "could not become the user";
    if (::setgroups(0, nullptr) == 0 && ::setresgid(kUser, kUser, kUser) == 0 && ::setresuid(kUser, kUser, kUser) == 0) {
      const StepResult r = step();
      text = std::to_string(static_cast<int>(r.Outcome)) + (r.CacheOnly ? "1" : "0") + r.Reason;
    }
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::write(answer[1], text.data() + at, text.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(answer[0]);
  ::waitpid(child, nullptr, 0);
  if (text.size() < 2) return {StepResult::Kind::Failed, "no answer from the user's process"};
  StepResult r{static_cast<StepResult::Kind>(text[0] - '0'), text.substr(2)};
  r.CacheOnly = text[1] == '1';
  return r;
}
}  // namespace

// The copy, and the check of an image found on the device, say when their read-back could not
// get past the computer's cache of the device: only for an ordinary user (who may not open the
// device) on a file system served through FUSE. As root, and on a file system of the kernel,
// the read-back reads the medium.
class LoopCacheOnly : public LoopWizard, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoopCacheOnly, TheReadBackSaysWhenItReachedOnlyTheComputersCache) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: loop devices, and a child that becomes an ordinary user";
  const QString type = GetParam();
  const bool fuse = type != "ext4";
  if (!MakeImage(tmp.filePath("device.img"), "ZUVA Update", type)) GTEST_SKIP() << "cannot make " << GetParam();
  const QString loop = Attach(tmp.filePath("device.img"));
  if (loop.isEmpty()) GTEST_SKIP() << "cannot attach a loop device here";
  // The volume the user's: the user may write on it, but not open its device.
  const QString owner = QString("uid=%1,gid=%1").arg(kUser);
  ASSERT_TRUE(fuse ? RunTool("mount", {"-t", "exfat-fuse", "-o", "allow_other," + owner, loop, mount})
                   : RunTool("mount", {loop, mount}) && ::chown(QFile::encodeName(mount).constData(), kUser, kUser) == 0);
  ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
  const std::shared_ptr<OpenImage> image = OpenImageFile(tmp.filePath("OrivenFW2.12.bin").toStdString());
  for (const bool user : {false, true}) {
    SCOPED_TRACE(user ? "an ordinary user" : "root");
    QFile::remove(mount + "/OrivenFW2.12.bin");
    const auto copy = [&] { return LinuxCopier::CopyAndVerify(*image, mount.toStdString()); };
    const auto check = [&] { return LinuxCopier::CheckCopied(*image, mount.toStdString(), "OrivenFW2.12.bin"); };
    for (const auto& step : {std::function<StepResult()>(copy), std::function<StepResult()>(check)}) {
      const StepResult r = user ? AsUser(step) : step();
      EXPECT_TRUE(r.ok()) << r.Reason;
      EXPECT_EQ(r.CacheOnly, fuse && user);
    }
    EXPECT_EQ(ReadFile(mount + "/OrivenFW2.12.bin"), ReadFile(tmp.filePath("OrivenFW2.12.bin")));
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, LoopCacheOnly, ::testing::Values("ext4", "exfat-fuse"), TypeName);
