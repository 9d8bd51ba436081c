#include "../session/SessionBytes.h"
#include "WindowFixture.h"
#include "platform/MessageText.h"
#include "segwindow/SegWindowFixture.h"
#include "platform/FakeLauncher.h"
#include "platform/NativeFiles.h"
#include "platform/ProgramArguments.h"
#include "grid/CustomCell.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SpinControl.h"
#include "platform/Resources.h"
#include "shell/OSNFIleTypes.h"
#include "shell/osnSessionRepair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>
#include <memory>

#include <sys/stat.h>

namespace {
QByteArray WithCount(QByteArray img, unsigned count) {
  img[0] = char(count & 0xFF);
  img[1] = char(count >> 8);
  return img;
}
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Repair : public WindowTest {
 protected:
  // One run of the program: the repair installed with the window's hooks, as the
  // program installs them; the quit also records its exit code.
  void NewRun() {
    run.reset();
    osnSessionRepair::Hooks hooks = MainWindow::RepairHooks();
    hooks.Quit = [this, quit = hooks.Quit](int code) {
      quits.push_back(code);
      quit(code);
    };
    run = std::make_unique<osnSessionRepair>(hooks);
    run->Install();
    quits.clear();
    launcher.started.clear();
    dialogs.messages.clear();
    dialogs.saveRequests.clear();
  }
  void TearDown() override {
    run.reset();
    WindowTest::TearDown();
  }
  // Lets the event loop run what was queued.
  void Settle() {
    const QDeadlineTimer deadline(2000);
    do QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (run->Requested() && quits.empty() && !deadline.hasExpired());
  }
  // A file promising 4 segments that holds 2, opened in a new run whose save takes
  // its own name, with the detail window opened on row 0 before the repair runs
  // from the event loop. Returns the file's path.
  QString OpenDamagedWithTheDetailWindow() {
    const QString path = WriteFile("d.osn", WithCount(ExampleV1(), 4));
    NewRun();
    dialogs.savePaths.push_back(path);
    Open(path);
    SegWindow::OpenOnRow(0, *window);
    return path;
  }
  std::unique_ptr<osnSessionRepair> run;
  std::vector<int> quits;
  FakeLauncher launcher;
};
}  // namespace

TEST_F(Repair, OneRunLowersTheCountToTheWholeSegmentsSavesAndStartsAgainOnTheSavedFile) {
  // A session of five segments, then what a damaged file may hold of it.
  QByteArray five = ExampleV1();
  five += ExampleV1().mid(12) + ExampleV1().mid(12, 14);
  five[0] = 5;
  struct Case {
    const char* what;
    QByteArray image;
    unsigned promised, whole;
  } cases[] = {
      {"two more promised than held", ExampleV1(), 4, 2},
      {"fifty promised, five held", five, 50, 5},
      {"the largest count, two held", ExampleV1(), 65535, 2},
      {"half a segment after the whole ones", ExampleV1() + QByteArray(7, '\x11'), 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = WriteFile("d.osn", WithCount(c.image, c.promised));
    NewRun();
    dialogs.savePaths.push_back(path);
    Open(path);
    // The damaged read happened inside the table fill; the repair waits for the event loop.
    ASSERT_TRUE(run->Requested());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(quits.empty());
    Settle();
    EXPECT_EQ(dialogs.messages,
              QStringList({osnSessionRepair::MismatchMessage, "File Saved As " + Platform::Quoted("d.osn") + ".",
                           osnSessionRepair::SavedMessage}));
    EXPECT_EQ(dialogs.saveRequests, QStringList(dir.path() + "|d.osn|" + OSNFIleTypes::OSNFile()->Filter()));
    // Same length; only word 0 differs, lowered in one step.
    EXPECT_EQ(ReadFile(path), WithCount(c.image, c.whole));
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(launcher.started[0].arguments, QStringList(path));
    EXPECT_EQ(quits, std::vector<int>{0});

    // The next run opens the file without a repair.
    NewRun();
    Open(path);
    Settle();
    EXPECT_FALSE(run->Requested());
    EXPECT_EQ(table().ListCount(), int(c.whole));
    EXPECT_TRUE(dialogs.messages.isEmpty());
  }
}

// A damaged file whose stored name is not text: the repair's save, taken as
// offered, mends that very file (not another that shows alike), and the new run is
// started on it by a file URL, which carries every byte of its name.
TEST_F(Repair, AFileNamedByBytesThatAreNoTextIsMendedAndReopenedItself) {
  const QByteArray damaged = WithCount(ExampleV1(), 3);
  const QByteArray path = WriteNative("d\xff.osn", damaged);
  const QByteArray twin = WriteNative("d\xfe.osn", damaged);
  const QString shown = QStringLiteral("d\uFFFD.osn");
  NewRun();
  dialogs.savePaths.push_back(dir.path() + '/' + shown);
  App::Instance()->Event_OpenDocument(path);
  Settle();
  EXPECT_EQ(dialogs.saveRequests, QStringList(dir.path() + '|' + shown + '|' + OSNFIleTypes::OSNFile()->Filter()));
  EXPECT_EQ(dialogs.messages,
            QStringList({osnSessionRepair::MismatchMessage, "File Saved As " + Platform::Quoted(shown) + ".",
                         osnSessionRepair::SavedMessage}));
  const auto read = [](const QByteArray& p) {
    QFile f;
    std::FILE* c = std::fopen(p.constData(), "rb");
    return c && f.open(c, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? f.readAll() : QByteArray();
  };
  EXPECT_EQ(read(path), WithCount(ExampleV1(), 2));
  EXPECT_EQ(read(twin), damaged);
  ASSERT_EQ(launcher.started.size(), 1u);
  const QString url = launcher.started[0].arguments.value(0);
  EXPECT_TRUE(url.startsWith("file:///")) << url.toStdString();
  EXPECT_EQ(Platform::PathFromArgument(url.toLatin1()), path);
  EXPECT_EQ(quits, std::vector<int>{0});
}

// A damaged file in a folder named by bytes that are not text: the repair's save,
// taken as offered, mends that very file (not one of that name in the working
// folder), and the new run is started on it.
TEST_F(Repair, AFileInAFolderNamedByBytesThatAreNoTextIsMendedAndReopenedItself) {
  QTemporaryDir working;
  const QString was = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working.path()));
  ASSERT_EQ(::mkdir(QFile::encodeName(dir.path()) + "/d\xff", 0755), 0);
  const QByteArray path = WriteNative("d\xff/ok.osn", WithCount(ExampleV1(), 3));
  NewRun();
  dialogs.savePaths.push_back(FakeDialogs::TakeTheOffer);
  App::Instance()->Event_OpenDocument(path);
  Settle();
  EXPECT_EQ(dialogs.messages,
            QStringList({osnSessionRepair::MismatchMessage, "File Saved As " + Platform::Quoted("ok.osn") + ".",
                         osnSessionRepair::SavedMessage}));
  QFile mended;
  std::FILE* c = std::fopen(path.constData(), "rb");
  ASSERT_TRUE(c && mended.open(c, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
  EXPECT_EQ(mended.readAll(), WithCount(ExampleV1(), 2));
  EXPECT_TRUE(QDir(working.path()).isEmpty());
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(Platform::PathFromArgument(launcher.started[0].arguments.value(0).toLatin1()), path);
  EXPECT_EQ(quits, std::vector<int>{0});
  QDir::setCurrent(was);
}

// The repair reaches the window's save through the way in, as every command does:
// a detail window open and a value typed in the cell editor when it runs are met
// before its save dialog is up (the window closed, the value dropped with the rows
// it was typed over), and the file is mended all the same.
TEST_F(Repair, ItsSavePassesTheWindowsWayIn) {
  const QString path = OpenDamagedWithTheDetailWindow();
  ASSERT_TRUE(run->Requested());
  ASSERT_TRUE(SegWindow::Existing());
  const int beat = table().FindColByField(Beat);
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(table().model()->index(1, beat)).center());
  ASSERT_EQ(table().CurrentRow, 1);
  QTest::keyClicks(table().CC->SpinTextField(), "7.25");
  bool detailWindowAtSave = true, editorAtSave = true;
  dialogs.onSaveFile = [&] {
    detailWindowAtSave = SegWindow::Existing();
    editorAtSave = table().CurrentRow >= 0;
  };
  Settle();
  dialogs.onSaveFile = nullptr;
  EXPECT_FALSE(detailWindowAtSave);
  EXPECT_FALSE(editorAtSave);
  EXPECT_EQ(ReadFile(path), WithCount(ExampleV1(), 2));
  EXPECT_EQ(dialogs.messages,
            QStringList({osnSessionRepair::MismatchMessage, "File Saved As " + Platform::Quoted("d.osn") + ".",
                         osnSessionRepair::SavedMessage}));
  EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(Repair, ViewOnlySessionsAreNotRepaired) {
  // No layout, so no idea what a whole segment is: the file is shown, not cut.
  for (const QByteArray& img : {Words({3, 0, 0, 1, 0, 0}), Words({3, 7, 0, 3, 0, 0})}) {
    NewRun();
    Open(WriteFile("v.osn", img));
    window->UpdateChart();
    Settle();
    EXPECT_FALSE(run->Requested());
    EXPECT_TRUE(quits.empty());
    EXPECT_EQ(table().ListCount(), 3);
  }
}

TEST_F(Repair, CancelledSaveStartsAgainOnTheTemplateAndRepairsOncePerRun) {
  const QString path = WriteFile("d.osn", WithCount(ExampleV2(), 3));
  NewRun();
  Open(path);
  Settle();
  EXPECT_EQ(dialogs.messages, QStringList({osnSessionRepair::MismatchMessage, osnSessionRepair::NotSavedMessage}));
  EXPECT_EQ(ReadFile(path), WithCount(ExampleV2(), 3));
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].arguments, QStringList(Platform::ResourcePath("new.osn")));
  EXPECT_EQ(quits, std::vector<int>{0});
  EXPECT_EQ(Globals::CurSession->Header->Value(0), 2);  // the two segments held

  // Another damaged read in the same run starts nothing more.
  Open(path);
  Settle();
  EXPECT_EQ(dialogs.messages.size(), 2);
  EXPECT_EQ(quits.size(), 1u);
  EXPECT_EQ(Globals::CurSession->Header->Value(0), 3);
}

TEST_F(Repair, NoTemplateNoStartButStillQuits) {
  Platform::SetResourceFolder(dir.filePath("none"));
  NewRun();
  Open(WriteFile("d.osn", WithCount(ExampleV1(), 3)));
  Settle();
  Platform::SetResourceFolder(LUMA_RESOURCE_DIR);
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(Repair, ACountOfZeroIsNotLowered) {
  NewRun();
  Globals::CurSession = std::make_shared<osnSession>(WithCount(ExampleV1(), 0));
  run->FixAndReload();
  EXPECT_EQ(Globals::CurSession->Header->Value(0), 0);
}

// The repair saves the image with its count lowered and nothing else: a change in
// the open detail window is dropped with it, since its commit would rebuild the
// image from the table's rows, the segments the file lacks among them.
TEST_F(Repair, ItsSaveWritesTheLoweredImageWhateverTheDetailWindowHolds) {
  const QString path = OpenDamagedWithTheDetailWindow();
  ASSERT_TRUE(run->Requested());
  ASSERT_TRUE(SegWindow::Existing());
  SegWindow::Existing()->SpinBeat()->SpinText()->setText("7.25");
  // Each of the repair's messages takes the focus, as a real message box does.
  dialogs.onMessage = [this] { FocusPassesFrom(SegWindow::Existing(), window); };
  Settle();
  dialogs.onMessage = nullptr;
  EXPECT_FALSE(SegWindow::Existing());
  EXPECT_EQ(ReadFile(path), WithCount(ExampleV1(), 2));
  EXPECT_EQ(dialogs.messages,
            QStringList({osnSessionRepair::MismatchMessage, "File Saved As " + Platform::Quoted("d.osn") + ".",
                         osnSessionRepair::SavedMessage}));
}
