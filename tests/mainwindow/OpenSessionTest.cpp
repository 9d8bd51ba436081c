#include "../session/SessionBytes.h"
#include "WindowFixture.h"
#include "charts/Figure.h"
#include "grid/CustomCell.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/TimeControl.h"
#include "platform/DebugLog.h"
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "platform/Resources.h"
#include "platform/StuckPipe.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileOpenEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {
QByteArray WithHeader(QByteArray img, int word, unsigned value) {
  img[2 * word] = char(value & 0xFF);
  img[2 * word + 1] = char(value >> 8);
  return img;
}
}  // namespace

TEST_F(WindowTest, OpensAVersionOneSession) {
  QStringList log;
  Platform::SetLogSink([&log](const QString& l) { log << l; });
  Open(WriteFile("a.osn", ExampleV1()));
  Platform::SetLogSink({});
  EXPECT_EQ(window->windowTitle(), "Lumacraft - a.osn");
  EXPECT_TRUE(log.contains("File 'a.osn' successfully loaded."));
  ASSERT_EQ(table().ListCount(), 2);
  EXPECT_EQ(table().ColumnCount(), 11);
  EXPECT_EQ(table().Cell(0, 0), "0");
  EXPECT_EQ(table().Cell(1, 0), "1");
  EXPECT_EQ(table().Cell(0, 1), "30.00");
  EXPECT_EQ(table().Cell(1, 1), "45.50");
  EXPECT_EQ(table().Cell(0, 6), "50%");
  EXPECT_EQ(table().Cell(0, 11), "");
  EXPECT_EQ(window->OSNVerPopup()->currentText(), "1");
  EXPECT_TRUE(window->OSNVerPopup()->isEnabled());
  EXPECT_FALSE(window->CCMPopup()->isVisibleTo(window));
  EXPECT_FALSE(window->CCMLabel()->isVisibleTo(window));
  EXPECT_FALSE(window->GCSPopup()->isVisibleTo(window));
  EXPECT_FALSE(window->GCSLabel()->isVisibleTo(window));
  EXPECT_EQ(window->SessTime()->Time(), 75);
  EXPECT_EQ(window->SessTime()->MinText()->text(), "01");
  EXPECT_EQ(window->SessTime()->SecText()->text(), "15");
  EXPECT_TRUE(window->SessTime()->isEnabled());
  EXPECT_FALSE(window->ContentsChanged());
  EXPECT_EQ(table().FindColByField(SegCS), -1);
}

TEST_F(WindowTest, ColourColumnsAndPopupsFollowTheColourMode) {
  struct Case {
    unsigned mode;
    bool segCS, rgb, gcsShown;
  } cases[] = {{0, false, false, false}, {1, false, false, true}, {2, true, false, false}, {3, false, true, false}};
  for (const Case& c : cases) {
    Open(WriteFile("m.osn", WithHeader(ExampleV2(), 4, c.mode)));
    ASSERT_EQ(table().ColumnCount(), 21);
    EXPECT_EQ(window->CCMPopup()->count(), 4);
    EXPECT_EQ(window->GCSPopup()->count(), 17);
    EXPECT_EQ(window->CCMPopup()->currentIndex(), int(c.mode));
    EXPECT_EQ(window->GCSPopup()->currentText(), "5. G/B - LR");
    EXPECT_EQ(window->OSNVerPopup()->currentText(), "2");
    EXPECT_EQ(ShownWidth(17), c.segCS ? 95 : 0) << c.mode;
    for (int col : {18, 19, 20}) EXPECT_EQ(ShownWidth(col), c.rgb ? 40 : 0) << c.mode;
    EXPECT_TRUE(window->CCMPopup()->isVisibleTo(window));
    EXPECT_TRUE(window->CCMLabel()->isVisibleTo(window));
    EXPECT_EQ(window->GCSPopup()->isVisibleTo(window), c.gcsShown);
    EXPECT_EQ(window->GCSLabel()->isVisibleTo(window), c.gcsShown);
    // Hidden columns keep their texts.
    EXPECT_EQ(table().Cell(0, 17), "7. R/B - LR");
    EXPECT_EQ(table().Cell(0, 18), "100%");
  }
}

TEST_F(WindowTest, TextsBeyondTheShownColumnsAreKept) {
  Open(WriteFile("v1.osn", ExampleV1()));
  ASSERT_EQ(table().ColumnCount(), 11);
  // The table fills 21 texts before the window grows the columns to 21.
  Open(WriteFile("v2.osn", WithHeader(ExampleV2(), 4, 3)));
  EXPECT_EQ(table().ColumnCount(), 21);
  EXPECT_EQ(table().Cell(1, 20), "20%");
  EXPECT_EQ(ShownWidth(12), 78);
  EXPECT_EQ(table().model()->headerData(20, Qt::Horizontal).toString(), "Blue");
  // Version 3 and above: the segment number alone.
  Open(WriteFile("v3.osn", WithHeader(ExampleV1(), 3, 3)));
  EXPECT_EQ(table().ColumnCount(), 1);
  EXPECT_EQ(table().ListCount(), 2);
  EXPECT_EQ(table().Cell(1, 0), "1");
  EXPECT_EQ(table().Cell(1, 1), "");
  EXPECT_EQ(window->OSNVerPopup()->currentIndex(), -1);  // no row for version 3
  // A session without segments leaves no rows.
  Open(WriteFile("empty.osn", Words({0, 7, 0, 2, 0, 0})));
  EXPECT_EQ(table().ListCount(), 0);
}

TEST_F(WindowTest, AFailedOpenKeepsThePreviousSessionAndSaysWhy) {
  Open(WriteFile("good.osn", ExampleV1()));
  const SessionPtr before = Globals::CurSession;
  Open(dir.filePath("missing.osn"));
  EXPECT_EQ(Globals::CurSession, before);
  EXPECT_EQ(table().ListCount(), 2);
  EXPECT_EQ(window->windowTitle(), "Lumacraft - good.osn");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("The file " + Platform::Quoted("missing.osn") + " could not be opened: "))
      << dialogs.messages[0].toStdString();
  // A folder is no session file either.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.osn"));
  Open(dir.filePath("folder.osn"));
  EXPECT_EQ(Globals::CurSession, before);
  ASSERT_EQ(dialogs.messages.size(), 2);
  EXPECT_EQ(dialogs.messages[1], "The file " + Platform::Quoted("folder.osn") + " could not be opened: Is a directory");
}

// Only a regular file is read as a session, and none larger than any session can
// be: a named pipe, a device and a huge (sparse) file are refused at once, whether
// they come from the desktop or from File > Open. What the name says is checked
// before anything is opened: a named pipe or a device node is never opened at all
// (an open of a pipe waits for a writer, one of a device may act on it), which a
// watch on each tells.
TEST_F(WindowTest, WhatIsNoSessionFileIsRefusedWithoutWaitingOrReading) {
  const QByteArray folder = QFile::encodeName(dir.path());
  const StuckPipe pipe(folder + "/x.osn");
  ASSERT_TRUE(pipe.made);
  // A device that never ends: a link to one needs no rights; a node of its own
  // needs root.
  ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.osn")));
  const bool node = ::mknod(folder + "/null.osn", S_IFCHR | 0600, ::makedev(1, 3)) == 0;
  if (!node) std::printf("[   NOTE   ] no device node of its own is tried: making one needs root\n");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder + "/x.osn", IN_OPEN), 0);
  ASSERT_TRUE(!node || ::inotify_add_watch(watch, folder + "/null.osn", IN_OPEN) >= 0);
  for (const auto& [name, size] : {std::pair{"big.osn", qint64(1) << 30}, {"over.osn", osnSession::MaxFileBytes + 1}}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size));
  }
  const QString named = "it is a named pipe, not a file.", device = "it is a device, not a file.",
                large = "it is larger than 64 MiB, more than any session can be.";
  const std::pair<QString, QString> cases[] = {{"x.osn", named},      {"zero.osn", device}, {"null.osn", device},
                                               {"big.osn", large},   {"over.osn", large}};
  Open(WriteFile("good.osn", ExampleV1()));
  const SessionPtr before = Globals::CurSession;
  for (const auto& [name, reason] : cases) {
    if (name == "null.osn" && !node) continue;
    for (const bool fromMenu : {false, true}) {
      SCOPED_TRACE((name + (fromMenu ? " from File > Open" : " from the desktop")).toStdString());
      dialogs.messages.clear();
      if (fromMenu) {
        dialogs.openPaths = {dir.filePath(name)};
        window->FileOpen_Action();
      } else {
        App::Instance()->OpenFromDesktop(dir.filePath(name));
      }
      EXPECT_EQ(dialogs.messages,
                QStringList("The file " + Platform::Quoted(name) + " could not be opened: " + reason));
      EXPECT_EQ(Globals::CurSession, before);
      EXPECT_EQ(window->windowTitle(), "Lumacraft - good.osn");
      char events[4096];
      EXPECT_LT(::read(watch, events, sizeof events), 0) << "the pipe or the device node was opened";
    }
  }
  ::close(watch);
}

// A name holding a NUL byte names no file: the system would take it only up to that
// byte, another file's name. Whichever road it comes by (the desktop's request, File >
// Open, a file URL with %00 as the program's argument), it is refused with its reason
// and nothing is opened.
TEST_F(WindowTest, ANameHoldingANulByteIsRefused) {
  WriteFile("s", ExampleV2());  // what the name up to its NUL byte names
  Open(WriteFile("good.osn", ExampleV1()));
  const SessionPtr before = Globals::CurSession;
  const QString name = dir.filePath(QStringLiteral("s") + QChar(0) + "x.osn");
  const QString refused = "The file " + Platform::Quoted(QStringLiteral("s\u2400x.osn")) +
                          " could not be opened: its name holds a NUL byte, which no file name can hold.";
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"the desktop",
       [&] {
         QFileOpenEvent request(name);
         QCoreApplication::sendEvent(App::Instance(), &request);
       }},
      {"File > Open",
       [&] {
         dialogs.openPaths = {name};
         window->FileOpen_Action();
       }},
      {"a file URL",
       [&] {
         const QByteArray url = "file://" + QFile::encodeName(dir.path()).toPercentEncoding("/") + "/s%00x.osn";
         App::Instance()->OpenArgument(url);
       }},
  };
  for (const auto& [road, open] : roads) {
    SCOPED_TRACE(road);
    dialogs.messages.clear();
    open();
    EXPECT_EQ(dialogs.messages, QStringList(refused));
    EXPECT_EQ(Globals::CurSession, before);
    EXPECT_EQ(window->windowTitle(), "Lumacraft - good.osn");
  }
}

TEST_F(WindowTest, DesktopOpenAsksBeforeDroppingUnsavedChanges) {
  App::Instance()->SetUnsavedChangesQuestion([] { return MainWindow::Instance().CheckNeedSave(); });
  Open(WriteFile("a.osn", ExampleV1()));
  window->SetContentsChanged(true);
  EXPECT_EQ(window->windowTitle(), "Lumacraft - a.osn *");
  dialogs.answers = {FakeDialogs::Answer::Cancel};
  App::Instance()->OpenFromDesktop(WriteFile("b.osn", ExampleV2()));
  EXPECT_EQ(dialogs.questions, QStringList({"File Not Saved: File Not Saved!\n\nSave Now?"}));
  EXPECT_EQ(QFileInfo(Globals::CurSession->FilePath).fileName(), "a.osn");
  dialogs.answers = {FakeDialogs::Answer::No};
  App::Instance()->OpenFromDesktop(dir.filePath("b.osn"));
  EXPECT_EQ(window->windowTitle(), "Lumacraft - b.osn");
  EXPECT_FALSE(window->ContentsChanged());
  App::Instance()->SetUnsavedChangesQuestion({});
}

TEST_F(WindowTest, FileNewOpensTheTemplateAndFileOpenTheChosenFile) {
  window->FileNew_Action();
  EXPECT_EQ(window->windowTitle(), "Lumacraft - new.osn");
  EXPECT_GT(table().ListCount(), 0);
  EXPECT_EQ(Globals::CurSession->Header->Value(3), 2);
  dialogs.openPaths = {WriteFile("Upper.OSN", ExampleV1())};
  window->FileOpen_Action();
  EXPECT_EQ(dialogs.filters, QStringList({"OSN File (*.osn)"}));
  EXPECT_EQ(window->windowTitle(), "Lumacraft - Upper.OSN");
  window->FileOpen_Action();  // cancelled dialog: nothing changes
  EXPECT_EQ(window->windowTitle(), "Lumacraft - Upper.OSN");
}

TEST_F(WindowTest, EnableItemsFollowsSessionSelectionClipboardAndUndo) {
  auto item = [](const char* name) { return MainWindow::MenuItem(name); };
  window->EnableItems();
  EXPECT_FALSE(item("FileSave")->isEnabled());
  EXPECT_FALSE(item("EditAdd")->isEnabled());
  EXPECT_FALSE(window->AddButton()->isEnabled());

  Open(WriteFile("a.osn", ExampleV1()));
  EXPECT_TRUE(item("FileSave")->isEnabled());
  EXPECT_TRUE(item("EditMenu")->isEnabled());
  EXPECT_TRUE(item("EditAdd")->isEnabled());
  EXPECT_TRUE(window->AddButton()->isEnabled());
  EXPECT_FALSE(item("EditClear")->isEnabled());
  EXPECT_FALSE(window->SplitButton()->isEnabled());

  QApplication::clipboard()->setText("12345678");
  table().SetListIndex(1);  // the selection change runs EnableItems
  EXPECT_TRUE(item("EditClear")->isEnabled());
  EXPECT_TRUE(window->ClearButton()->isEnabled());
  EXPECT_TRUE(window->SplitButton()->isEnabled());
  EXPECT_FALSE(item("EditPaste")->isEnabled());
  QApplication::clipboard()->setText("123456789");
  window->EnableItems();
  EXPECT_TRUE(item("EditPaste")->isEnabled());
  table().SetListIndex(-1);
  EXPECT_FALSE(item("EditPaste")->isEnabled());

  osnSession::UndoBuffer = {Globals::CurSession, Globals::CurSession, Globals::CurSession};
  window->EnableItems();
  EXPECT_EQ(item("EditUndo")->text(), "&Undo (3)");
  EXPECT_TRUE(item("EditUndo")->isEnabled());
  osnSession::UndoBuffer.clear();
  window->EnableItems();
  EXPECT_EQ(item("EditUndo")->text(), "&Undo (0)");
  EXPECT_FALSE(item("EditUndo")->isEnabled());
  EXPECT_EQ(item("ToolsBrowser")->text(), "No Oriven or Selvra Found");
  EXPECT_FALSE(item("ToolsUpdate")->isEnabled());
}

TEST_F(WindowTest, BrowserItemFollowsTheKnownDeviceVolumes) {
  QAction* browser = MainWindow::MenuItem("ToolsBrowser");
  Globals::OrivenVols.push_back(Platform::Volume{"/media/dev", "DEV", "DEV"});
  window->EnableItems();
  EXPECT_TRUE(browser->isEnabled());
  EXPECT_EQ(browser->text(), "Oriven/Selvra Browser...");
  Globals::OrivenVols.clear();
  window->EnableItems();
  EXPECT_FALSE(browser->isEnabled());
  EXPECT_EQ(browser->text(), "No Oriven or Selvra Found");
}

TEST_F(WindowTest, OpeningASessionShowsBothCharts) {
  Open(WriteFile("a.osn", ExampleV2()));
  ASSERT_EQ(window->SegmentChart()->GraphCount(), 1);
  ASSERT_EQ(window->SessionChart()->GraphCount(), 1);
  EXPECT_EQ(window->SegmentChart()->GraphAt(0).Title, "Segment Chart");
  EXPECT_EQ(window->SessionChart()->GraphAt(0).Title, "Session Chart");
  EXPECT_EQ(window->SegmentChart()->GraphAt(0).GetLimits()[1], 1);  // segments 0 and 1
  // A session put in place without the window's change event (which redraws the
  // chart on screen) is drawn when a tab is chosen.
  osnSession::UndoBuffer.push_back(Globals::CurSession);
  QByteArray three = ExampleV1() + ExampleV1().mid(26, 14);
  three[0] = 3;
  Globals::CurSession = std::make_shared<osnSession>(three);
  EXPECT_EQ(window->SegmentChart()->GraphAt(0).GetLimits()[1], 1);
  window->MainPanel()->SetValue(1);
  EXPECT_EQ(window->SegmentChart()->GraphAt(0).GetLimits()[1], 2);
}

namespace {
// The text of the window's title bar: Qt's X11, Wayland and Windows platforms add
// " — " and the application's display name, when one is set, to a title that
// does not already end with it.
QString TitleBar(QWidget* w) {
  const QString title = w->windowHandle()->title();
  const QString name = QGuiApplication::applicationDisplayName();
  const bool nameSet = name != QCoreApplication::applicationName();
  return nameSet && !title.endsWith(name) ? title + QString::fromUtf8(" \u2014 ") + name : title;
}
}  // namespace

TEST_F(WindowTest, TheTitleBarNamesTheProgramOnceWithTheUnsavedMark) {
  EXPECT_EQ(TitleBar(window), "Lumacraft");
  Open(WriteFile("x.osn", ExampleV1()));
  EXPECT_EQ(TitleBar(window), "Lumacraft - x.osn");
  // A change made in the table as a user makes it.
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(table().model()->index(1, 2)).center());
  QTest::keyClicks(table().CC->SpinTextField(), "7");
  QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
  EXPECT_EQ(TitleBar(window), "Lumacraft - x.osn *");
  window->EditUndo_Action();
  EXPECT_EQ(TitleBar(window), "Lumacraft - x.osn");
}

TEST_F(WindowTest, TheFirstEditOfANewSessionChangesOnlyWhatTheUserChanged) {
  // File > New opens the shipped template, whole (the repair path reopens it too,
  // so no segment may lie beyond its image); the first edit, a beat, changes that
  // beat alone: the first segment already starts at 0 and the length stays 4:00.
  QFile file(Platform::ResourcePath("new.osn"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray templ = file.readAll();
  window->FileNew_Action();
  const SessionPtr opened = Globals::CurSession;
  ASSERT_EQ(opened->Raw, templ);
  ASSERT_TRUE(window->SessionEditable());
  EXPECT_EQ(opened->WholeSegments(), opened->Header->Value(osnHeader::SegCount));
  EXPECT_EQ(window->SessTime()->Time(), 240);

  const int beat = table().FindColByField(Beat);
  table().StartEditingCell(1, beat);
  table().CC->SpinTextField()->setText("12.00");
  QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
  QByteArray expected = templ;
  const int at = 2 * (opened->Header->Value(osnHeader::FirstSegWord) - 1 + opened->SegLength() + 1);
  expected[at] = char(1200 & 0xFF);
  expected[at + 1] = char(1200 >> 8);
  EXPECT_EQ(Differences(Globals::CurSession->Raw, expected), "");
  EXPECT_EQ(window->SessTime()->Time(), 240);
  const TimeControl& length = *window->SessTime();
  EXPECT_EQ((length.HrText()->text() + ":" + length.MinText()->text() + ":" + length.SecText()->text()).toStdString(),
            "00:04:00");
}
