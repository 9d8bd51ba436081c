// A session of a card in a reader, opened from the browser: after the card was taken
// out and another one put in the same reader (mounted at the same place), neither a
// save nor an open from the browser reaches the other card; the same card mounted
// again, after another mount came and went, is the device again. Real loop devices
// (needs root; skips otherwise).
#include "browser/BrowserFixture.h"
#include "grid/CustomListBox.h"
#include "platform/LoopCard.h"
#include "platform/MessageText.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <functional>

namespace {
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct CardChange {
  const char* what;
  std::function<bool(LoopCard&, const QString& place, const QString& tmp)> change;
  bool device;  // whether the card at the place afterwards is the device
};
const CardChange kChanges[] = {
    {"another card", [](LoopCard& c, const QString& place, const QString&) {
       return c.Unmount(place) && c.Reformat() && c.MountAt(place) &&
              !WriteBytes(place + "/a.osn", VolumeFolder::Session(99)).isEmpty();
     },
     false},
    {"the same card again", [](LoopCard& c, const QString& place, const QString& tmp) {
       return c.Unmount(place) && QDir().mkpath(tmp + "/other") && c.MountTmpfs(tmp + "/other") &&
              c.MountAt(place) && c.Unmount(tmp + "/other");
     },
     true},
    {"the same card in another reader",
     [](LoopCard& c, const QString& place, const QString&) { return c.Unmount(place) && c.Attach() && c.MountAt(place); },
     true},
};

void PrintTo(const CardChange& c, std::ostream* os) { *os << c.what; }

class BrowserCard : public BrowserTest, public ::testing::WithParamInterface<CardChange> {
 protected:
  // The card mounted at the volume's place, holding the sessions a.osn and b.osn, listed
  // in the browser; the reason when that cannot be done here.
  std::string Insert() {
    QString why;
    if (!card.Make(tmp.filePath("card.img"), &why)) return why.toStdString();
    if (!card.MountAt(vol.Path())) return "cannot mount here";
    vol.Write("a.osn", VolumeFolder::Session(754));
    AddVolume(vol);
    return std::string();
  }
  bool Change() { return GetParam().change(card, vol.Path(), tmp.path()); }
  // The main window's device watch would take the stand-in device off the list.
  static MainWindow& Main() {
    MainWindow::Instance().CheckForOrivenTimer()->stop();
    return MainWindow::Instance();
  }
  QTemporaryDir tmp;
  LoopCard card;
};
const QString kAnotherName = "\n\nChoose another name to save it as.";
}  // namespace

TEST_P(BrowserCard, ASaveReachesOnlyTheCardTheSessionCameFrom) {
  if (const std::string why = Insert(); !why.empty()) GTEST_SKIP() << why;
  BrowserWindow& w = OpenBrowser();
  const QByteArray path = NativePath(vol.Path("a.osn"));
  w.OpenFile(path);
  QCoreApplication::processEvents();  // the session's open runs from the event loop
  ASSERT_TRUE(Globals::CurSession);
  ASSERT_EQ(Globals::CurSession->FilePath, path);
  MainWindow& main = Main();
  main.SessionTable()->SetCell(1, 2, "9.00");
  osnSession::Update(main);
  ASSERT_TRUE(Change());
  const QByteArray before = Read(vol.Path("a.osn"));
  dialogs.messages.clear();
  // The offer taken where the card is the device; elsewhere the dialog is cancelled.
  if (GetParam().device) dialogs.savePaths = {FakeDialogs::TakeTheOffer};
  EXPECT_EQ(main.Save(), GetParam().device);
  if (GetParam().device) {
    EXPECT_EQ(dialogs.messages.join('\n').toStdString(),
              ("File Saved As " + Platform::Quoted("a.osn") + ".").toStdString());
    EXPECT_EQ(Read(vol.Path("a.osn")), Globals::CurSession->Raw);
    // Saved again, and under another name on it: still the device's session.
    main.SessionTable()->SetCell(1, 2, "8.00");
    osnSession::Update(main);
    dialogs.savePaths = {vol.Path("c.osn")};
    EXPECT_TRUE(main.Save());
    EXPECT_EQ(Read(vol.Path("c.osn")), Globals::CurSession->Raw);
    ASSERT_TRUE(Globals::CurSession->FileId.Volume);
    EXPECT_TRUE(Platform::StillMounted(*Globals::CurSession->FileId.Volume));
    return;
  }
  EXPECT_EQ(
      dialogs.messages.join('\n').toStdString(),
      ("The file " + Platform::Quoted("a.osn") + " was not saved: the device is gone." + kAnotherName).toStdString());
  EXPECT_EQ(Read(vol.Path("a.osn")), before);
  EXPECT_TRUE(main.ContentsChanged());
  // Said before the dialog, which then asks in the home folder only: another card's
  // folder is never offered, so no question to replace its file is ever put.
  ASSERT_EQ(dialogs.saveRequests.size(), 1);
  EXPECT_TRUE(dialogs.saveRequests[0].startsWith(QDir::homePath() + "|")) << dialogs.saveRequests[0].toStdString();
}

// The card changes while the unsaved-changes question of the browser's open is up.
TEST_P(BrowserCard, AnOpenAfterTheQuestionReadsOnlyTheCardThatWasListed) {
  VolumeFolder home;
  const QByteArray edited = NativePath(home.Write("e.osn", VolumeFolder::Session(5)));
  App::Instance()->Event_OpenDocument(edited);
  MainWindow& main = Main();
  main.SessionTable()->SetCell(1, 2, "9.00");
  osnSession::Update(main);
  ASSERT_TRUE(main.ContentsChanged());
  if (const std::string why = Insert(); !why.empty()) GTEST_SKIP() << why;
  BrowserWindow& w = OpenBrowser();
  QTreeWidgetItem* row = Child(Root(w), "a.osn");
  ASSERT_NE(row, nullptr);
  bool changed = false;
  dialogs.onQuestion = [&] { changed = Change(); };
  dialogs.answers = {Platform::Dialogs::Answer::No};
  QTest::mouseClick(w.BLB()->viewport(), Qt::LeftButton, {}, w.BLB()->visualItemRect(row).center());
  QTest::mouseClick(w.OpenBtn(), Qt::LeftButton);
  QCoreApplication::processEvents();  // the session's open runs from the event loop
  ASSERT_TRUE(changed);
  EXPECT_EQ(dialogs.questions.size(), 1);
  ASSERT_NE(Globals::CurSession, nullptr);
  if (GetParam().device) {
    EXPECT_EQ(dialogs.messages.join('\n').toStdString(), "");
    EXPECT_EQ(Globals::CurSession->FilePath, NativePath(vol.Path("a.osn")));
    EXPECT_EQ(Globals::CurSession->Raw, VolumeFolder::Session(754));
    return;
  }
  EXPECT_EQ(dialogs.messages.join('\n').toStdString(),
            ("The file " + Platform::Quoted("a.osn") + " could not be opened: the device is gone.").toStdString());
  EXPECT_EQ(Globals::CurSession->FilePath.toStdString(), edited.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cards, BrowserCard, ::testing::ValuesIn(kChanges), [](const auto& info) {
  std::string name = info.param.what;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});
