// The wizard driven through its window, over temporary folders standing in for device
// volumes, with the real Linux volumes and copier and a fake ejector and dialogs.
#include "updater/LinuxCopier.h"
#include "updater/LinuxVolumes.h"
#include "updater/QtServices.h"
#include "updater/SingleInstance.h"
#include "updater/Window1.h"
#include "updater/core/ReadHeader.h"
#include "updater/core/Texts.h"

#include "platform/FakeDialogs.h"
#include "platform/Resources.h"
#include "updater/TestFiles.h"
#include "updater/core/FakeServices.h"

#include <QApplication>
#include <cerrno>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Flashwell;

namespace {
QByteArray FirmwareImage(const QByteArray& version, int size) {
  QByteArray bytes = "ORVN-FW-IMG:" + version.leftJustified(16, ' ') ;
  while (bytes.size() < size) bytes.append(char(QRandomGenerator::global()->bounded(256)));
  return bytes;
}


class WizardWindow : public ::testing::Test {
 protected:
  WizardWindow() {
    device = tmp.filePath("ZUVA");
    resources = tmp.filePath("resources");
    QDir().mkpath(device);
    QDir().mkpath(resources);
    WriteFile(device + "/firmware.bin", "old");
    image = FirmwareImage(" 2.12 ", 300000);
    WriteFile(resources + "/OrivenFW2.12.bin", image);
    Platform::SetResourceFolder(resources);
    mounts = {{"/", "", "/dev/sda1", "ext4"}, {device, "ZUVA Update", "/dev/sdz1", "ext4"}};
  }
  ~WizardWindow() override {
    window.reset();
    Platform::SetResourceFolder(QString());
  }

  Window1& W() {
    if (!window) {
      Window1Parts parts{&volumes, copy, &ejector, &ask, &keys, &res, [this](int code) { exitCode = code; }};
      if (!ownCopier) parts.Copy = nullptr;
      window = std::make_unique<Window1>(parts);
      window->show();
    }
    return *window;
  }
  int Page() { return W().PagePanel1()->currentIndex(); }
  void Click() { QTest::mouseClick(W().PushButton1(), Qt::LeftButton); }
  void WaitIdle() { ASSERT_TRUE(QTest::qWaitFor([&] { return !W().Steps().Busy(); }, 20000)); }
  QStringList Items() const {
    return QDir(device).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  // A new window over the device holding the old firmware alone.
  void StartOver() {
    window.reset();
    dialogs.messages.clear();
    QDir(device).removeRecursively();
    QDir().mkpath(device);
    WriteFile(device + "/firmware.bin", "old");
  }
  void ToPage(int page) {
    for (int guard = 0; Page() < page && guard < 6; ++guard) {
      Click();
      WaitIdle();
    }
    ASSERT_EQ(Page(), page);
  }

  QTemporaryDir tmp;
  QString device, resources;
  QByteArray image;
  QList<MountedVolume> mounts;
  LinuxVolumes volumes{[this] { return mounts; }, [](const MountedVolume& m) { return m.FileSystemType; }};
  LinuxCopier copier;
  Copier* copy = &copier;
  bool ownCopier = true;
  FakeStep ejector;
  FakeDialogs dialogs;
  QtDialogs ask;
  FakeKeys keys;
  QtResources res;
  int exitCode = -1;
  std::unique_ptr<Window1> window;
};
}  // namespace

TEST_F(WizardWindow, HappyPath) {
  EXPECT_EQ(Page(), 0);
  // The one-second watch finds the device by itself.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Page() == 1; }, 3000));
  EXPECT_EQ(W().Header1()->text(), "Oriven Found!");
  EXPECT_EQ(W().Header5()->text(), "Oriven Ejected");

  Click();
  EXPECT_EQ(Page(), 2);
  EXPECT_FALSE(W().Timer1()->isActive());
  EXPECT_EQ(W().Label2b()->text(), "Update to FW Version: 2.12");
  EXPECT_TRUE(Items().isEmpty());

  Click();
  EXPECT_EQ(Page(), 3);
  EXPECT_TRUE(W().ProgressBar1()->isVisible());
  EXPECT_FALSE(W().PushButton1()->isEnabled());
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  WaitIdle();
  EXPECT_EQ(Page(), 4);
  EXPECT_EQ(Items(), QStringList{"OrivenFW2.12.bin"});
  EXPECT_EQ(ReadFile(device + "/OrivenFW2.12.bin"), image);
  EXPECT_TRUE(W().ProgressBar1()->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  Click();
  EXPECT_EQ(ejector.starts, std::vector<std::string>{"eject " + device.toStdString()});
  mounts.removeLast();  // what an eject does
  ejector.Finish();
  EXPECT_EQ(Page(), 5);
  EXPECT_EQ(W().PushButton1()->text(), "DONE!");
  EXPECT_TRUE(dialogs.messages.isEmpty());
  Click();
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(Page(), 5);
}

// A file the user puts on the volume at any point of the wizard survives byte for byte:
// a click that would delete or write finds it beside what it expects, names it and stays.
// Once the user has removed it, the next click goes on.
TEST_F(WizardWindow, FilesTheUserAddsSurvive) {
  const QByteArray photo = QByteArray("\xff\xd8\xff\xe0") + " a user's photo";
  enum When { OnPageOne, WhileTheDialogIsUp, AfterReturningToPageZero, OnPageTwo, DuringTheCopy };
  const struct {
    const char* what;
    When when;
    int page;  // the page shown afterwards
    QStringList items;
    int pageOnceRemoved;
  } cases[] = {
      {"added on page 1", OnPageOne, 1, {"firmware.bin", "photo.jpg"}, 2},
      {"added while the open dialog is up", WhileTheDialogIsUp, 1, {"firmware.bin", "photo.jpg"}, 2},
      {"added on page 1 reached again after the dialog was cancelled", AfterReturningToPageZero, 1,
       {"firmware.bin", "photo.jpg"}, 2},
      {"added on page 2", OnPageTwo, 2, {"photo.jpg"}, 4},
      {"added during the copy", DuringTheCopy, 3, {"OrivenFW2.12.bin", "photo.jpg"}, 4},
  };
  WriteFile(tmp.filePath("mine.bin"), image);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window.reset();
    dialogs.messages.clear();
    dialogs.onOpenFile = nullptr;
    copier.SetHooks({});
    QDir(device).removeRecursively();
    QDir().mkpath(device);
    WriteFile(device + "/firmware.bin", "old");
    const bool builtIn = c.when != WhileTheDialogIsUp && c.when != AfterReturningToPageZero;
    if (builtIn) WriteFile(resources + "/OrivenFW2.12.bin", image);
    else QFile::remove(resources + "/OrivenFW2.12.bin");
    const auto addPhoto = [&] { WriteFile(device + "/photo.jpg", photo); };
    ToPage(1);
    switch (c.when) {
      case OnPageOne: addPhoto(); break;
      case WhileTheDialogIsUp: dialogs.onOpenFile = addPhoto; break;
      case AfterReturningToPageZero:
        Click();  // the dialog is cancelled: page 0, the watch off
        ASSERT_EQ(Page(), 0);
        ToPage(1);
        addPhoto();
        break;
      case OnPageTwo: ToPage(2); addPhoto(); break;
      case DuringTheCopy:
        ToPage(2);
        copier.SetHooks({.AfterFlush = [&](const std::string&) { addPhoto(); }});
        break;
    }
    dialogs.openPaths = {tmp.filePath("mine.bin")};
    Click();
    WaitIdle();
    EXPECT_EQ(Page(), c.page);
    EXPECT_EQ(Items(), c.items);
    EXPECT_EQ(ReadFile(device + "/photo.jpg"), photo);
    if (c.items.contains("firmware.bin")) {
      EXPECT_EQ(ReadFile(device + "/firmware.bin"), "old");
    }
    if (c.page < 3) {
      EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(ForeignItemsMessage({"photo.jpg"}, "\n"))});
    } else {
      EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(OtherItemsMessage({"photo.jpg"}, "\n"))});
      EXPECT_EQ(ReadFile(device + "/OrivenFW2.12.bin"), image);
    }
    QFile::remove(device + "/photo.jpg");
    copier.SetHooks({});
    dialogs.onOpenFile = nullptr;
    dialogs.openPaths = {tmp.filePath("mine.bin")};
    Click();
    WaitIdle();
    EXPECT_EQ(Page(), c.pageOnceRemoved);
    EXPECT_EQ(dialogs.messages.size(), 1);
  }
}

// An image too short to hold its header is refused before anything on the device is
// deleted; one that holds its header whole is taken.
TEST_F(WizardWindow, AnImageShorterThanItsHeaderIsRefused) {
  const struct {
    int size;
    int page;
    std::string message;
  } cases[] = {
      {0, 1, BadImageMessage(IsolatedUtf8("OrivenFW2.12.bin") + " is empty.", "\n")},
      {27, 1, BadImageMessage(IsolatedUtf8("OrivenFW2.12.bin") + " holds 27 bytes, too few for a firmware image.", "\n")},
      {28, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    window.reset();
    dialogs.messages.clear();
    WriteFile(device + "/firmware.bin", "old");
    WriteFile(resources + "/OrivenFW2.12.bin", image.left(c.size));
    ToPage(1);
    Click();
    EXPECT_EQ(Page(), c.page);
    EXPECT_EQ(dialogs.messages, c.message.empty() ? QStringList() : QStringList{QString::fromStdString(c.message)});
    EXPECT_EQ(Items(), c.page == 1 ? QStringList{"firmware.bin"} : QStringList());
  }
  // The image shrinks after page 1: page 2 refuses it too, writes nothing and goes back to
  // the choice.
  WriteFile(resources + "/OrivenFW2.12.bin", QByteArray());
  Click();
  EXPECT_EQ(Page(), 1);
  EXPECT_EQ(dialogs.messages,
            QStringList{QString::fromStdString(BadImageMessage(ChangedProblem("OrivenFW2.12.bin"), "\n"))});
  EXPECT_TRUE(Items().isEmpty());
}

TEST_F(WizardWindow, NotFound) {
  WriteFile(device + "/notes.txt", "two items: not in update mode");
  Click();
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(NotFoundMessage("\n"))});
  QFile::remove(device + "/notes.txt");
  Click();
  EXPECT_EQ(Page(), 1);
}

TEST_F(WizardWindow, DialogRoad) {
  WriteFile(tmp.filePath("mine.BiN"), FirmwareImage("9.99", 100));
  WriteFile(tmp.filePath("notes.bin.txt"), "text");
  ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.filePath("pipe.bin")).constData(), 0600), 0);
  const struct {
    const char* what;
    bool shift;
    bool builtIn;
    QString answer;  // empty: cancel
    int page;
    const char* version;
    std::string message = {};
  } cases[] = {
      {"Shift asks although the model is known", true, true, tmp.filePath("mine.BiN"), 2, "9.99"},
      {"a missing built-in image asks", false, false, tmp.filePath("mine.BiN"), 2, "9.99"},
      {"cancel returns to page 0", false, false, QString(), 0, ""},
      {"a name not ending in .bin is refused, saying why", true, true, tmp.filePath("notes.bin.txt"), 1, "",
       BadImageMessage(NotFirmwareNameProblem("notes.bin.txt"), "\n")},
      {"a named pipe is refused, saying why, and never waited for", true, true, tmp.filePath("pipe.bin"), 1, "",
       BadImageMessage(UnreadableProblem("pipe.bin", "it is a named pipe, not a file"), "\n")},
      {"a name that leads nowhere returns to page 0", true, true, tmp.filePath("gone.bin"), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window.reset();
    dialogs.filters.clear();
    dialogs.messages.clear();
    QDir(device).removeRecursively();
    QDir().mkpath(device);
    WriteFile(device + "/firmware.bin", "old");
    if (c.builtIn) WriteFile(resources + "/OrivenFW2.12.bin", image);
    else QFile::remove(resources + "/OrivenFW2.12.bin");
    keys.shift = c.shift;
    if (!c.answer.isEmpty()) dialogs.openPaths.push_back(c.answer);
    ToPage(1);
    Click();
    EXPECT_EQ(dialogs.filters, QStringList{"binary/QV_FW (*.bin)"});
    EXPECT_EQ(Page(), c.page);
    EXPECT_EQ(dialogs.messages, c.message.empty() ? QStringList() : QStringList{QString::fromStdString(c.message)});
    EXPECT_FALSE(W().Timer1()->isActive());
    EXPECT_EQ(W().Label2b()->text(), QString(c.version).isEmpty() ? "" : "Update to FW Version: " + QString(c.version));
    EXPECT_EQ(Items(), c.page == 2 ? QStringList() : QStringList{"firmware.bin"});
  }
}

// A folder named firmware.bin, full or empty, is no firmware file: the volume is no device,
// and nothing in it is touched. A link of that name to a file is removed without what it
// points to.
TEST_F(WizardWindow, AFolderNamedFirmwareBinIsNoDeviceAndALinkGoesAlone) {
  WriteFile(tmp.filePath("outside"), "outside");
  QFile::remove(device + "/firmware.bin");
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "a folder with a file in it" : "an empty folder");
    window.reset();
    dialogs.messages.clear();
    QDir().mkpath(device + "/firmware.bin");
    if (full) WriteFile(device + "/firmware.bin/inside", "inside");
    Click();
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(NotFoundMessage("\n"))});
    EXPECT_EQ(Items(), QStringList{"firmware.bin"});
    EXPECT_TRUE(QFileInfo(device + "/firmware.bin").isDir());
    if (full) {
      EXPECT_EQ(ReadFile(device + "/firmware.bin/inside"), "inside");
    }
    QDir(device + "/firmware.bin").removeRecursively();
  }

  window.reset();
  ASSERT_TRUE(QFile::link(tmp.filePath("outside"), device + "/firmware.bin"));
  ToPage(2);
  EXPECT_TRUE(Items().isEmpty());
  EXPECT_EQ(ReadFile(tmp.filePath("outside")), "outside");  // the link went, not its target
}

// The device's own firmware.bin, picked with Shift (directly or through a link), is refused
// before anything is deleted: it stays, and the message says to copy it to the computer.
TEST_F(WizardWindow, AnImageOnTheDeviceIsRefused) {
  const QByteArray old = FirmwareImage("2.11", 5000);
  WriteFile(device + "/firmware.bin", old);
  ASSERT_TRUE(QFile::link(device + "/firmware.bin", tmp.filePath("link.bin")));
  keys.shift = true;
  for (const QString& picked : {device + "/firmware.bin", tmp.filePath("link.bin")}) {
    SCOPED_TRACE(picked.toStdString());
    window.reset();
    dialogs.messages.clear();
    dialogs.openPaths = {picked};
    ToPage(1);
    Click();
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(BadImageMessage(
                                    OnDeviceProblem(QFileInfo(picked).fileName().toStdString()), "\n"))});
    EXPECT_EQ(Items(), QStringList{"firmware.bin"});
    EXPECT_EQ(ReadFile(device + "/firmware.bin"), old);
    EXPECT_EQ(W().Label2b()->text(), "");
  }
  // A copy on the computer is taken.
  WriteFile(tmp.filePath("copy.bin"), old);
  dialogs.openPaths = {tmp.filePath("copy.bin")};
  Click();
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(W().Label2b()->text(), "Update to FW Version: 2.11");
}

TEST_F(WizardWindow, CopyFailureAndMismatch) {
  for (const bool mismatch : {false, true}) {
    SCOPED_TRACE(mismatch ? "mismatch" : "failure");
    StartOver();
    WriteFile(resources + "/OrivenFW2.12.bin", image);
    ToPage(2);
    if (mismatch)
      copier.SetHooks({.AfterFlush = [](const std::string& copy) {
        QFile f(QString::fromStdString(copy));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(1000);
        f.write("X");
      }});
    else
      copier.SetHooks({.Sync = [](int) { return errno = EIO, -1; }});  // the device fails the flush
    Click();
    WaitIdle();
    EXPECT_EQ(Page(), 2);  // Ready to Update: Next copies again
    ASSERT_EQ(dialogs.messages.size(), 1);
    if (mismatch)
      EXPECT_EQ(dialogs.messages[0], QString::fromStdString(NotCopiedMessage("\n")));
    else
      EXPECT_TRUE(dialogs.messages[0].startsWith("Error Copying File!\n\nError: ") &&
                  dialogs.messages[0].endsWith(": Input/output error"))
          << dialogs.messages[0].toStdString();
    EXPECT_TRUE(Items().isEmpty());  // no partial or bad image left
    EXPECT_TRUE(W().ProgressBar1()->isHidden());
    EXPECT_TRUE(W().PushButton1()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    copier.SetHooks({});
    Click();  // the copy again, this time whole
    WaitIdle();
    EXPECT_EQ(Page(), 4);
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(ReadFile(device + "/OrivenFW2.12.bin"), image);
  }
}

// A restarted wizard finds the device holding one image alone. Equal to the model's image,
// read back, it is the update that reached the device: "Firmware Updated!" without a copy or a
// question. Another image, or a named pipe of that name (never waited for), is named and left
// alone.
TEST_F(WizardWindow, AnUpdateThatReachedTheDeviceIsFinished) {
  const QString onDevice = device + "/OrivenFW2.12.bin";
  const struct {
    const char* what;
    std::function<void()> put;
    int page;
  } cases[] = {
      {"the image itself", [&] { WriteFile(onDevice, image); }, 4},
      {"one byte differs", [&] { WriteFile(onDevice, QByteArray(image).replace(299999, 1, "!")); }, 1},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(onDevice).constData(), 0600), 0); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    QFile::remove(device + "/firmware.bin");
    c.put();
    ToPage(1);
    EXPECT_EQ(W().Header1()->text(), "Oriven Found!");
    Click();
    if (!QTest::qWaitFor([&] { return !W().Steps().Busy(); }, 10000)) {
      ADD_FAILURE() << "still waiting";
      ::close(::open(QFile::encodeName(onDevice).constData(), O_WRONLY | O_NONBLOCK));
      WaitIdle();
    }
    EXPECT_EQ(Page(), c.page);
    EXPECT_EQ(dialogs.messages, c.page == 4 ? QStringList() : QStringList{QString::fromStdString(ForeignItemsMessage(
                                                                  {"OrivenFW2.12.bin"}, "\n"))});
    EXPECT_EQ(Items(), QStringList{"OrivenFW2.12.bin"});
  }
  // The image itself, after a copy that failed as the folder was flushed with the image
  // already under its name: Next on "Ready to Update" finishes it.
  StartOver();
  ToPage(2);
  copier.SetHooks({.SyncFolder = [&](int folder) {
    return QFile::exists(onDevice) ? (errno = EIO, -1) : ::fsync(folder);
  }});
  Click();
  WaitIdle();
  ASSERT_EQ(Page(), 2);
  WriteFile(onDevice, image);  // as the device kept it
  copier.SetHooks({});
  Click();
  WaitIdle();
  EXPECT_EQ(Page(), 4);
  EXPECT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(Items(), QStringList{"OrivenFW2.12.bin"});
  EXPECT_EQ(ReadFile(onDevice), image);
}

// The image changed in place after page 1 showed its version, before the copy or while it
// runs: the device gets none of it, page 2 refuses it, saying why, and it is asked for again;
// read and shown anew, it is copied.
TEST_F(WizardWindow, AnImageChangedAfterPageOneIsNotCopied) {
  const QString builtIn = resources + "/OrivenFW2.12.bin";
  const QByteArray other = FirmwareImage("9.99", image.size());
  const auto rewrite = [&] {
    QFile f(builtIn);  // in place: the file held since page 1
    if (f.open(QIODevice::ReadWrite)) f.write(other);
  };
  for (const bool duringTheCopy : {false, true}) {
    SCOPED_TRACE(duringTheCopy ? "during the copy" : "before the copy");
    StartOver();
    WriteFile(builtIn, image);
    ToPage(2);
    EXPECT_EQ(W().Label2b()->text(), "Update to FW Version: 2.12");
    if (duringTheCopy) {
      copier.SetHooks({.Sync = [&](int fd) { return rewrite(), ::fsync(fd); }});
      Click();
      WaitIdle();
      copier.SetHooks({});
      EXPECT_EQ(Page(), 2);
      ASSERT_EQ(dialogs.messages.size(), 1);
      EXPECT_EQ(dialogs.messages[0], QString::fromStdString(CopyErrorMessage(
                                         "reading the firmware file: it was changed after it was chosen", "\n")));
      EXPECT_TRUE(Items().isEmpty());
    } else {
      rewrite();
    }
    Click();
    EXPECT_EQ(Page(), 1);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages.last(),
              QString::fromStdString(BadImageMessage(ChangedProblem("OrivenFW2.12.bin"), "\n")));
    EXPECT_TRUE(Items().isEmpty());
    dialogs.openPaths = {builtIn};  // asked for again
    Click();
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(W().Label2b()->text(), "Update to FW Version: 9.99");
    Click();
    WaitIdle();
    EXPECT_EQ(Page(), 4);
    EXPECT_EQ(ReadFile(device + "/OrivenFW2.12.bin"), other);
  }
}

TEST_F(WizardWindow, EjectFailureThenRetryAndClicksWhileWaiting) {
  ToPage(4);
  Click();
  EXPECT_TRUE(W().ProgressBar2()->isVisible());
  EXPECT_FALSE(W().PushButton1()->isEnabled());
  Click();                      // the button is disabled
  W().PushButton1_Action();     // and the step ignores a click that gets through
  QTest::keyClick(&W(), Qt::Key_Return);
  EXPECT_EQ(ejector.starts.size(), 1u);
  ejector.Finish({StepResult::Kind::Failed, "Error unmounting /dev/sdb1: target is busy", 1});
  EXPECT_EQ(Page(), 4);
  EXPECT_EQ(dialogs.messages,
            QStringList{"Unable to Eject Oriven!\n\nError: Error unmounting /dev/sdb1: target is busy\n\n"
                        "Please disconnect your Oriven, ignoring any error messages on your computer."});
  EXPECT_TRUE(W().ProgressBar2()->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QTest::keyClick(&W(), Qt::Key_Return);  // Return is the Next button
  EXPECT_EQ(ejector.starts.size(), 2u);
  mounts.removeLast();  // what an eject does
  ejector.Finish();
  EXPECT_EQ(Page(), 5);
  EXPECT_EQ(W().PushButton1()->text(), "DONE!");
}

TEST_F(WizardWindow, DeviceUnpluggedBeforePageTwo) {
  ToPage(2);
  mounts.removeLast();
  Click();
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(NotFoundMessage("\n"))});
  EXPECT_TRUE(Items().isEmpty());  // nothing copied to the stale path
  EXPECT_EQ(W().Label2b()->text(), "Update to FW Version: 2.12");
}

TEST_F(WizardWindow, RelabelledVolumeIsNotCleaned) {
  ToPage(1);
  mounts.last().Label = "MY STICK";  // another volume now at the same place
  Click();
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(Items(), QStringList{"firmware.bin"});
}

TEST_F(WizardWindow, ClosingDuringACopyLeavesNoPartialImage) {
  ownCopier = false;  // the window's own copier, as in the program
  image = FirmwareImage("3.0", 24 << 20);
  WriteFile(resources + "/OrivenFW2.12.bin", image);
  ToPage(2);
  Click();
  ASSERT_TRUE(W().Steps().Busy());  // the copy runs
  window.reset();                   // destroying the window waits for it to end
  EXPECT_EQ(Items(), QStringList{"OrivenFW2.12.bin"});
  EXPECT_EQ(ReadFile(device + "/OrivenFW2.12.bin"), image);
}

// The device stops answering during the copy (a copier that does not end), and the user
// closes the window: it stays, on "Updating...", and says why; the same during the eject.
// Meanwhile a later start of Flashwell gets the window to the front and an answer. Once
// nothing runs, closing closes at once, without a question.
TEST_F(WizardWindow, ClosingWhileACopyOrAnEjectRunsKeepsTheWindowAndSaysWhy) {
  FakeStep stuck;
  copy = &stuck;
  ToPage(2);
  Click();
  ASSERT_TRUE(stuck.Running());
  EXPECT_FALSE(W().close());
  EXPECT_TRUE(W().isVisible());
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(StillCopyingMessage("Oriven", "\n"))});

  const QString key = QString("flashwell-test-%1-window").arg(QCoreApplication::applicationPid());
  SingleInstance running(key);
  ASSERT_TRUE(running.Claim());
  running.OnFront([&] {
    W().ToFront();
    return true;
  });
  W().showMinimized();
  auto later = std::async(std::launch::async, [&] {
    SingleInstance start(key);
    return std::pair{start.Claim(), start.Answered()};
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(later.get(), std::pair(false, true));
  EXPECT_FALSE(W().isMinimized());
  EXPECT_TRUE(W().isVisible());

  WriteFile(device + "/OrivenFW2.12.bin", image);  // what the copy wrote, once the device answers again
  stuck.Finish();
  EXPECT_EQ(Page(), 4);
  Click();
  ASSERT_TRUE(ejector.Running());
  dialogs.messages.clear();
  EXPECT_FALSE(W().close());
  EXPECT_TRUE(W().isVisible());
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(StillEjectingMessage("Oriven", "\n"))});
  mounts.removeLast();
  ejector.Finish();
  EXPECT_EQ(Page(), 5);
  dialogs.messages.clear();
  EXPECT_TRUE(W().close());
  EXPECT_FALSE(W().isVisible());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}
