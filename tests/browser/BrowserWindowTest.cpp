#include "browser/BrowserFixture.h"
#include "browser/Mounts.h"

#include "platform/TrackLength.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
QRect geometryOf(QWidget* w) { return w->geometry(); }

// A track-length reader that waits until it is released.
class SlowTrackLengths : public Platform::TrackLengthReader {
 public:
  SlowTrackLengths() { Platform::SetTrackLengthReader(this); }
  ~SlowTrackLengths() override {
    Release();
    QThreadPool::globalInstance()->waitForDone();
    Platform::SetTrackLengthReader(nullptr);
  }
  std::optional<double> Seconds(int, const QByteArray&) override {
    std::unique_lock lock(mutex_);
    ++asked_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    return 61.0;
  }
  bool WaitAsked() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return asked_ > 0; });
  }
  int Asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int asked_ = 0;
  bool released_ = false;
};

QStringList NamesOf(const QTreeWidgetItem* row) {
  QStringList names;
  for (int i = 0; i < row->childCount(); ++i) names << row->child(i)->text(0);
  return names;
}
}  // namespace

TEST_F(BrowserTest, ControlsAndGeometryAlsoAfterAResize) {
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), "OSN File Browser");
  EXPECT_EQ(w.size(), QSize(600, 400));
  EXPECT_EQ(geometryOf(w.BLB()), QRect(20, 47, 560, 304));
  EXPECT_EQ(geometryOf(w.OpenBtn()), QRect(20, 363, 80, 20));
  EXPECT_EQ(geometryOf(w.CancelBtn()), QRect(112, 363, 80, 20));
  EXPECT_EQ(geometryOf(w.OrivenPU()), QRect(96, 15, 157, 20));
  EXPECT_EQ(geometryOf(w.DriveLbl()), QRect(20, 14, 70, 20));
  EXPECT_EQ(geometryOf(w.ProgressWheel1()), QRect(204, 365, 16, 16));
  EXPECT_EQ(w.OpenBtn()->text(), "Open");
  EXPECT_EQ(w.CancelBtn()->text(), "Cancel");
  EXPECT_EQ(w.DriveLbl()->text(), "Oriven Vol:");
  EXPECT_EQ(w.OrivenPU()->toolTip(), "Choose the Oriven Volume");
  EXPECT_FALSE(w.OpenBtn()->isEnabled());
  EXPECT_TRUE(w.CancelBtn()->isEnabled());
  EXPECT_FALSE(w.ProgressWheel1()->isVisible());
  EXPECT_TRUE(w.BLB()->isEnabled());
  EXPECT_EQ(w.UpdateTimer()->interval(), 50);
  EXPECT_TRUE(w.UpdateTimer()->isActive());
  QTreeWidgetItem* heading = w.BLB()->headerItem();
  EXPECT_EQ(heading->text(0) + "|" + heading->text(1) + "|" + heading->text(2), "Name|Length (h:m:s)|Date");
  EXPECT_EQ(w.BLB()->columnWidth(0) + w.BLB()->columnWidth(1) + w.BLB()->columnWidth(2), 600);
  // The columns are wider than the list: the horizontal scroll bar shows.
  EXPECT_TRUE(w.BLB()->horizontalScrollBar()->isVisible());
  // Tab order: list, Open, Cancel, volume pop-up.
  QList<QWidget*> tabOrder;
  QWidget* f = w.BLB();
  for (int i = 0; i < 100 && tabOrder.size() < 4; ++i, f = f->nextInFocusChain())
    if (f->parentWidget() == &w && (f->focusPolicy() & Qt::TabFocus)) tabOrder << f;
  EXPECT_EQ(tabOrder, QList<QWidget*>({w.BLB(), w.OpenBtn(), w.CancelBtn(), w.OrivenPU()}));

  w.resize(700, 460);
  EXPECT_EQ(geometryOf(w.BLB()), QRect(20, 47, 660, 364));
  EXPECT_EQ(geometryOf(w.OpenBtn()), QRect(20, 423, 80, 20));
  EXPECT_EQ(geometryOf(w.CancelBtn()), QRect(112, 423, 80, 20));
  EXPECT_EQ(geometryOf(w.ProgressWheel1()), QRect(204, 425, 16, 16));
  EXPECT_EQ(geometryOf(w.OrivenPU()), QRect(96, 15, 157, 20));
  EXPECT_EQ(geometryOf(w.DriveLbl()), QRect(20, 14, 70, 20));
  QTest::qWait(50);
  EXPECT_FALSE(w.BLB()->horizontalScrollBar()->isVisible());
}

TEST_F(BrowserTest, OneInstanceUntilClosedThenANewOne) {
  AddVolume(vol);
  // Whatever runs while the window is being made and opened finds that window.
  struct DuringOpen : QObject {
    std::vector<std::pair<QObject*, BrowserWindow*>> seen;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && qobject_cast<BrowserWindow*>(o)) seen.push_back({o, &BrowserWindow::Instance()});
      return false;
    }
  } during;
  qApp->installEventFilter(&during);
  BrowserWindow* first = &OpenBrowser();
  qApp->removeEventFilter(&during);
  ASSERT_EQ(during.seen.size(), 1u);
  EXPECT_EQ(during.seen[0].first, first);
  EXPECT_EQ(during.seen[0].second, first);
  EXPECT_EQ(&BrowserWindow::Instance(), first);
  QPointer<BrowserWindow> closed(first);
  first->CancelBtn()->click();
  EXPECT_FALSE(BrowserWindow::Exists());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull());
  BrowserWindow& second = OpenBrowser();
  EXPECT_TRUE(BrowserWindow::Exists());
  EXPECT_TRUE(second.isVisible());
  EXPECT_EQ(second.OrivenPU()->currentIndex(), 0);
}

TEST_F(BrowserTest, ListingInSortedOrderWithLengthsAndDates) {
  vol.FillListingFixture();
  vol.Write("Zeta.MP3", Mp3Bytes(50));
  vol.Write("Beta.wav", WavBytes(8000, 8000 * 3));
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  EXPECT_EQ(w.OrivenPU()->count(), 1);
  EXPECT_EQ(w.OrivenPU()->currentText(), NameOf(vol));
  EXPECT_EQ(Globals::OrivenVol->MountPoint, vol.Path());
  ASSERT_EQ(w.BLB()->topLevelItemCount(), 1);
  QTreeWidgetItem* root = Root(w);
  EXPECT_EQ(root->text(0), NameOf(vol));
  EXPECT_TRUE(root->isExpanded());
  const QString date = QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
  // Sorted by name, letter case ignored, folders among the files.
  EXPECT_EQ(Children(root), QStringList({"a.osn|00:12:34|" + date, "b||", "Beta.wav|00:00:03|" + date,
                                         "c.mp3|00:01:00|" + date, "d.wav|00:00:02|" + date,
                                         "Zeta.MP3|00:00:01|" + date}));
  EXPECT_EQ(root->child(0)->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);
  EXPECT_EQ(w.BLB()->SelCount(), 0);
  EXPECT_FALSE(w.OpenBtn()->isEnabled());
  // Each row's tag leads back to its own item.
  for (int i = 0; i < root->childCount(); ++i)
    EXPECT_EQ(BrowserLB::RowTag(root->child(i)), NativePath(vol.Path(root->child(i)->text(0))));
  EXPECT_EQ(BrowserLB::RowTag(root), NativePath(vol.Path()));
}

TEST_F(BrowserTest, ReExpansionSeesAddedAndRemovedFiles) {
  vol.MakeFolder("b");
  vol.Write("b/one.osn", VolumeFolder::Session(60));
  vol.Write("b/two.wav", WavBytes(8000, 8000));
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  QTreeWidgetItem* b = Child(Root(w), "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->childCount(), 0);  // listed only when it expands
  b->setExpanded(true);
  WaitForListing(w);
  EXPECT_EQ(Children(b).size(), 2);
  EXPECT_EQ(b->child(0)->text(0), "one.osn");
  EXPECT_EQ(b->child(0)->text(1), "00:01:00");

  b->setExpanded(false);
  EXPECT_EQ(b->childCount(), 0);
  QFile::remove(vol.Path("b/one.osn"));
  vol.Write("b/three.mp3", Mp3Bytes(100));
  vol.MakeFolder("b/sub");
  b->setExpanded(true);
  WaitForListing(w);
  QStringList names;
  for (int i = 0; i < b->childCount(); ++i) names << b->child(i)->text(0);
  EXPECT_EQ(names, QStringList({"sub", "three.mp3", "two.wav"}));
}

// Names are bytes to the file system, and not every name is valid UTF-8 (written
// by another system, or in another encoding): each is listed, shown with its
// undecodable bytes replaced, and opened by its real name.
TEST_F(BrowserTest, NamesThatAreNotUtf8AreListedAndOpened) {
  vol.WriteNative("a\xe9\xff.mp3", Mp3Bytes(50));
  vol.WriteNative("s\xe9.osn", VolumeFolder::Session(754));
  ASSERT_EQ(::mkdir(NativePath(vol.Path()) + "/f\xff", 0755), 0);
  vol.WriteNative("f\xff/in.wav", WavBytes(8000, 8000));
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  const QString bad(QChar::ReplacementCharacter);
  QStringList rows;
  for (int i = 0; i < Root(w)->childCount(); ++i) rows << Root(w)->child(i)->text(0) + "|" + Root(w)->child(i)->text(1);
  EXPECT_EQ(rows, QStringList({"a" + bad + bad + ".mp3|00:00:01", "f" + bad + "|", "s" + bad + ".osn|00:12:34"}))
      << rows.join(",").toStdString();
  QTreeWidgetItem* track = Child(Root(w), "a" + bad + bad + ".mp3");
  QTreeWidgetItem* folder = Child(Root(w), "f" + bad);
  QTreeWidgetItem* session = Child(Root(w), "s" + bad + ".osn");
  ASSERT_TRUE(track && folder && session);

  // The track goes to the default application as a file URL, which keeps every byte.
  w.BLB()->setCurrentItem(track);
  w.OpenBtn()->click();
  ASSERT_EQ(launcher.started.size(), 1u);
  const QString url = launcher.started[0].arguments.value(0);
  EXPECT_TRUE(url.startsWith("file:///") && url.endsWith("/a%E9%FF.mp3")) << url.toStdString();
  EXPECT_EQ(QByteArray::fromPercentEncoding(url.mid(7).toLatin1()), NativePath(vol.Path()) + "/a\xe9\xff.mp3");

  folder->setExpanded(true);
  WaitForListing(w);
  EXPECT_EQ(Children(folder).value(0).section('|', 0, 1), "in.wav|00:00:01");

  // The session opens as the edited session.
  w.BLB()->setCurrentItem(session);
  w.OpenBtn()->click();
  ASSERT_TRUE(QTest::qWaitFor([] { return Globals::CurSession != nullptr; }, 1000));
  EXPECT_EQ(Globals::CurSession->Header->Value(2), 754);
  EXPECT_EQ(Globals::CurSession->FilePath, vol.Path() + "/s" + bad + ".osn");
}

// A link on the device may lead anywhere on the computer: only those that stay on
// the volume are followed, the others are not listed.
TEST_F(BrowserTest, LinksLeadingOffTheVolumeAreNotFollowed) {
  VolumeFolder outside;
  outside.Write("elsewhere.mp3", Mp3Bytes(50));
  vol.MakeFolder("in");
  vol.Write("in/x.osn", VolumeFolder::Session(1));
  const std::pair<QString, QString> links[] = {
      {"/", "computer"},   {"..", "up"}, {outside.Path(), "outside"}, {outside.Path("elsewhere.mp3"), "elsewhere.mp3"},
      {"gone", "gone.mp3"}, {"in", "shortcut"}, {vol.Path("in/x.osn"), "x-link.osn"},
  };
  for (const auto& [target, name] : links) ASSERT_TRUE(QFile::link(target, vol.Path(name))) << name.toStdString();
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  QStringList names;
  for (int i = 0; i < Root(w)->childCount(); ++i) names << Root(w)->child(i)->text(0);
  EXPECT_EQ(names.join(',').toStdString(), "in,shortcut,x-link.osn");
  EXPECT_EQ(Child(Root(w), "x-link.osn")->text(1), "00:00:01");

  QTreeWidgetItem* shortcut = Child(Root(w), "shortcut");
  shortcut->setExpanded(true);
  WaitForListing(w);
  EXPECT_EQ(Children(shortcut).value(0).section('|', 0, 1), "x.osn|00:00:01");

  // A folder that became a link off the volume after it was listed lists nothing.
  QTreeWidgetItem* in = Child(Root(w), "in");
  ASSERT_TRUE(QDir(vol.Path("in")).removeRecursively());
  ASSERT_TRUE(QFile::link("/", vol.Path("in")));
  in->setExpanded(true);
  WaitForListing(w);
  EXPECT_EQ(in->childCount(), 0);
}

TEST_F(BrowserTest, DeletedFolderExpandsToNothingWithoutStayingBusy) {
  vol.MakeFolder("b");
  vol.Write("b/x.osn", VolumeFolder::Session(1));
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  QTreeWidgetItem* b = Child(Root(w), "b");
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(QDir(vol.Path("b")).removeRecursively());
  b->setExpanded(true);
  WaitForListing(w);
  EXPECT_EQ(b->childCount(), 0);
  EXPECT_FALSE(w.BLB()->Busy());
  EXPECT_TRUE(w.BLB()->isEnabled());
  EXPECT_FALSE(w.ProgressWheel1()->isVisible());
  EXPECT_EQ(w.BLB()->cursor().shape(), Qt::ArrowCursor);
  // The volume itself gone: the same.
  ASSERT_TRUE(QDir(vol.Path()).removeRecursively());
  Root(w)->setExpanded(false);
  Root(w)->setExpanded(true);
  WaitForListing(w);
  EXPECT_EQ(Root(w)->childCount(), 0);
  EXPECT_TRUE(w.BLB()->isEnabled());
}

TEST_F(BrowserTest, OpenFileForEachKind) {
  vol.FillListingFixture();
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  log.Clear();

  w.OpenFile(NativePath(vol.Path("c.mp3")));
  w.OpenFile(NativePath(vol.Path("d.wav")));
  w.OpenFile(NativePath(vol.Path("b")));
  w.OpenFile(NativePath(vol.Path()));
  ASSERT_EQ(launcher.started.size(), 4u);
  EXPECT_EQ(launcher.started[0].program, Platform::Launcher::DefaultAppOpener());
  EXPECT_EQ(launcher.started[0].arguments, QStringList({vol.Path("c.mp3")}));
  EXPECT_EQ(launcher.started[1].arguments, QStringList({vol.Path("d.wav")}));
  EXPECT_EQ(launcher.started[2].arguments, QStringList({vol.Path("b")}));
  EXPECT_EQ(launcher.started[3].arguments, QStringList({vol.Path()}));
  EXPECT_EQ(log.Lines(), QStringList({"File Type: mp3 File", "File Type: wav File", "File Type: ", "File Type: "}));

  // An item gone since it was listed, or none: nothing is opened or logged.
  log.Clear();
  QFile::remove(vol.Path("d.wav"));
  w.OpenFile(NativePath(vol.Path("d.wav")));
  w.OpenFile(NativePath(QString()));
  EXPECT_EQ(launcher.started.size(), 4u);
  EXPECT_TRUE(log.Lines().isEmpty());

  // A session opens in the main window; the browser stays open.
  w.OpenFile(NativePath(vol.Path("a.osn")));
  ASSERT_TRUE(QTest::qWaitFor([] { return Globals::CurSession != nullptr; }, 1000));
  EXPECT_EQ(Globals::CurSession->FilePath, vol.Path("a.osn"));
  EXPECT_TRUE(log.Lines().contains("File Type: OSN File"));
  EXPECT_EQ(launcher.started.size(), 4u);
  EXPECT_TRUE(BrowserWindow::Exists());
  EXPECT_TRUE(w.isVisible());
}

TEST_F(BrowserTest, SessionOverUnsavedEditsAsksFirst) {
  vol.Write("a.osn", VolumeFolder::Session(10));
  vol.Write("z.osn", VolumeFolder::Session(20));
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  w.OpenFile(NativePath(vol.Path("a.osn")));
  QTest::qWait(1);
  ASSERT_TRUE(Globals::CurSession);
  MainWindow::Instance().SetContentsChanged(true);

  dialogs.answers = {Platform::Dialogs::Answer::Cancel};
  w.OpenFile(NativePath(vol.Path("z.osn")));
  QTest::qWait(1);
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(Globals::CurSession->FilePath, vol.Path("a.osn"));

  dialogs.answers = {Platform::Dialogs::Answer::No};
  w.OpenFile(NativePath(vol.Path("z.osn")));
  QTest::qWait(1);
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(Globals::CurSession->FilePath, vol.Path("z.osn"));
  EXPECT_FALSE(MainWindow::Instance().ContentsChanged());
}

TEST_F(BrowserTest, SelectionOpenButtonEscapeAndDoubleClick) {
  vol.FillListingFixture();
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  BrowserLB& list = *w.BLB();
  QTreeWidgetItem* mp3 = Child(Root(w), "c.mp3");
  ASSERT_NE(mp3, nullptr);
  const QRect cell = list.visualItemRect(mp3);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(list.SelCount(), 1);
  EXPECT_TRUE(w.OpenBtn()->isEnabled());
  EXPECT_EQ(w.SelectedFile(), NativePath(vol.Path("c.mp3")));
  QTest::mouseClick(w.OpenBtn(), Qt::LeftButton);
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].arguments, QStringList({vol.Path("c.mp3")}));
  // Return is the Open button's key.
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Return);
  EXPECT_EQ(launcher.started.size(), 2u);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(launcher.started.size(), 3u);

  // Escape with a row selected clears the selection and goes no further.
  QTest::keyClick(&list, Qt::Key_Escape);
  EXPECT_EQ(list.SelCount(), 0);
  EXPECT_FALSE(w.OpenBtn()->isEnabled());
  EXPECT_TRUE(BrowserWindow::Exists());
  QTest::keyClick(&list, Qt::Key_Return);
  EXPECT_EQ(launcher.started.size(), 3u);
  // Escape with none selected is the Cancel button's: the window closes.
  QTest::keyClick(&list, Qt::Key_Escape);
  EXPECT_FALSE(BrowserWindow::Exists());
}

TEST_F(BrowserTest, VolumesAppearingAndVanishingThroughTheTimer) {
  VolumeFolder second, third;
  vol.Write("first.osn", VolumeFolder::Session(1));
  third.Write("third.osn", VolumeFolder::Session(3));
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  QPointer<BrowserWindow> window(&w);
  EXPECT_EQ(w.OVols(), 0);

  AddVolume(second);
  AddVolume(third);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.OrivenPU()->count() == 3; }, 1000));
  EXPECT_EQ(w.OVols(), 2);
  EXPECT_EQ(w.OrivenPU()->itemText(2), NameOf(third));
  EXPECT_EQ(w.OrivenPU()->currentIndex(), 0);
  WaitForListing(w);
  EXPECT_EQ(Root(w)->text(0), NameOf(vol));

  // Choosing the third volume makes it the root.
  w.OrivenPU()->setCurrentIndex(2);
  WaitForListing(w);
  EXPECT_EQ(Globals::OrivenVol->MountPoint, third.Path());
  EXPECT_EQ(Root(w)->text(0), NameOf(third));
  EXPECT_EQ(Children(Root(w)).size(), 1);

  // One vanishes: the pop-up is rebuilt and the first volume chosen again.
  Globals::OrivenVols.pop_back();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.OrivenPU()->count() == 2; }, 1000));
  WaitForListing(w);
  EXPECT_EQ(Root(w)->text(0), NameOf(vol));
  // A row beyond the shrunken list between two ticks chooses nothing.
  Globals::OrivenVols.pop_back();
  w.OrivenPU()->setCurrentIndex(1);
  EXPECT_EQ(Globals::OrivenVol->MountPoint, vol.Path());

  // The last one gone: the window closes and no volume stays chosen.
  Globals::OrivenVols.clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !BrowserWindow::Exists(); }, 1000));
  EXPECT_FALSE(Globals::OrivenVol);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

// The question about unsaved changes is open when the last device goes: the
// browser closes under it, and the answer still opens the session.
TEST_F(BrowserTest, BrowserClosingWhileTheQuestionIsOpen) {
  vol.Write("a.osn", VolumeFolder::Session(10));
  vol.Write("z.osn", VolumeFolder::Session(20));
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  w.OpenFile(NativePath(vol.Path("a.osn")));
  QTest::qWait(1);
  MainWindow::Instance().SetContentsChanged(true);
  dialogs.onQuestion = [] {
    Globals::OrivenVols.clear();
    QTest::qWait(120);  // the browser's timer runs while the question is open
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  dialogs.answers = {Platform::Dialogs::Answer::No};
  QTreeWidgetItem* z = Child(Root(w), "z.osn");
  ASSERT_NE(z, nullptr);
  const QPoint at = w.BLB()->visualItemRect(z).center();
  QTest::mouseClick(w.BLB()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(w.BLB()->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(QTest::qWaitFor([] { return !BrowserWindow::Exists(); }, 1000));
  QTest::qWait(1);
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(Globals::CurSession->FilePath, vol.Path("z.osn"));
}

TEST_F(BrowserTest, WithNoVolumeTheWindowClosesAtOnce) {
  BrowserWindow& w = BrowserWindow::Instance();
  EXPECT_FALSE(BrowserWindow::Exists());
  EXPECT_EQ(w.OrivenPU()->count(), 0);
  EXPECT_EQ(w.OrivenPU()->currentIndex(), -1);
  w.Show();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(Globals::OrivenVol);
}

TEST_F(BrowserTest, ClosingDuringASlowListing) {
  vol.Write("slow.mp3", Mp3Bytes(10));
  vol.Write("slow2.mp3", Mp3Bytes(10));
  AddVolume(vol);
  SlowTrackLengths slow;
  QPointer<BrowserWindow> w(&BrowserWindow::Instance());
  ASSERT_TRUE(slow.WaitAsked());
  EXPECT_TRUE(w->BLB()->Busy());
  EXPECT_TRUE(w->ProgressWheel1()->isVisible());
  EXPECT_FALSE(w->BLB()->isEnabled());
  // The window stays usable meanwhile: Cancel closes it.
  QTest::mouseClick(w->CancelBtn(), Qt::LeftButton);
  EXPECT_FALSE(BrowserWindow::Exists());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  slow.Release();
  QThreadPool::globalInstance()->waitForDone();
  QTest::qWait(20);  // the finished listing reaches no window
  EXPECT_FALSE(BrowserWindow::Exists());
  EXPECT_EQ(slow.Asked(), 1);  // the listing stopped at its next item
}

TEST_F(BrowserTest, RebuildDuringASlowListingDropsIt) {
  VolumeFolder other;
  vol.Write("slow.mp3", Mp3Bytes(10));
  other.Write("quick.osn", VolumeFolder::Session(5));
  AddVolume(vol);
  AddVolume(other);
  auto slow = std::make_unique<SlowTrackLengths>();
  BrowserWindow& w = BrowserWindow::Instance();
  ASSERT_TRUE(slow->WaitAsked());
  // Choosing the other volume rebuilds the list while the first is still being read.
  w.OrivenPU()->setCurrentIndex(1);
  slow->Release();
  QThreadPool::globalInstance()->waitForDone();
  WaitForListing(w);
  QTest::qWait(20);
  ASSERT_EQ(w.BLB()->topLevelItemCount(), 1);
  EXPECT_EQ(Root(w)->text(0), NameOf(other));
  EXPECT_EQ(Children(Root(w)).size(), 1);
  EXPECT_EQ(Root(w)->child(0)->text(0), "quick.osn");
  slow.reset();
}

// What is not a file or a folder is never listed, whatever its name: opening a
// named pipe waits for a writer, and reading a device may never end.
TEST_F(BrowserTest, PipesSocketsAndDevicesAreNotListed) {
  vol.Write("real.osn", VolumeFolder::Session(754));
  ASSERT_EQ(::mkfifo(NativePath(vol.Path("pipe.osn")).constData(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray sockPath = NativePath(vol.Path("socket.mp3"));
  ASSERT_LT(size_t(sockPath.size()), sizeof address.sun_path);
  std::copy(sockPath.begin(), sockPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // A device node takes root; where it cannot be made, the rest still holds.
  const bool device = ::mknod(NativePath(vol.Path("zero.osn")).constData(), S_IFCHR | 0644, makedev(1, 5)) == 0;
  ASSERT_TRUE(QFile::link(vol.Path("pipe.osn"), vol.Path("link-to-pipe.osn")));
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  EXPECT_EQ(Children(Root(w)).join(",").section('|', 0, 1).toStdString(), "real.osn|00:12:34");
  EXPECT_EQ(Root(w)->childCount(), 1);
  ::close(sock);
  if (!device) GTEST_SKIP() << "no device node made (not root): pipes and sockets only";
}

// Only the device's own file system is listed: a folder on which another file
// system is mounted (a second volume, or a folder of the computer bound there) is
// not, nor a link to one; a folder that becomes a mount point after it was listed
// lists nothing.
TEST_F(BrowserTest, OtherFileSystemsMountedOnTheDeviceAreNotListed) {
  Mounts mounts;
  // The device on a file system of its own, as a real one is.
  if (!mounts.Tmpfs(vol.Path())) GTEST_SKIP() << "cannot mount here (needs root)";
  VolumeFolder outside;
  outside.Write("outside.osn", VolumeFolder::Session(1));
  vol.Write("real.osn", VolumeFolder::Session(754));
  vol.MakeFolder("plain");
  vol.MakeFolder("later");
  vol.Write("later/inside.osn", VolumeFolder::Session(2));
  ASSERT_TRUE(mounts.Bind(outside.Path(), vol.MakeFolder("bound")));
  ASSERT_TRUE(mounts.Tmpfs(vol.MakeFolder("second")));
  vol.Write("second/other.osn", VolumeFolder::Session(3));
  ASSERT_TRUE(QFile::link(vol.Path("bound"), vol.Path("to-bound")));
  ASSERT_TRUE(QFile::link(vol.Path("second/other.osn"), vol.Path("to-other.osn")));
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  EXPECT_EQ(NamesOf(Root(w)).join(",").toStdString(), "later,plain,real.osn");

  QTreeWidgetItem* later = Child(Root(w), "later");
  ASSERT_NE(later, nullptr);
  ASSERT_TRUE(mounts.Tmpfs(vol.Path("later")));
  vol.Write("later/over.osn", VolumeFolder::Session(4));
  later->setExpanded(true);
  WaitForListing(w);
  EXPECT_EQ(later->childCount(), 0);
  EXPECT_TRUE(w.BLB()->isEnabled());
}

// A large folder's rows reach the list in slices, the event loop running between
// them, each row at its place in the order the user chose.
TEST_F(BrowserTest, LargeFolderRowsArriveInSlicesInTheChosenOrder) {
  constexpr int kRows = 10000;
  const QString big = vol.MakeFolder("big");
  for (int i = 0; i < kRows; ++i) {
    QFile f(big + QStringLiteral("/%1.osn").arg(i, 5, 10, QLatin1Char('0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  AddVolume(vol);
  BrowserWindow& w = OpenBrowser();
  BrowserLB& list = *w.BLB();
  // A click on the Name heading turns the order round.
  QHeaderView& heading = *list.header();
  QTest::mouseClick(heading.viewport(), Qt::LeftButton, {},
                    QPoint(heading.sectionViewportPosition(0) + 20, heading.height() / 2));
  EXPECT_EQ(heading.sortIndicatorOrder(), Qt::DescendingOrder);

  QTreeWidgetItem* folder = Child(Root(w), "big");
  ASSERT_NE(folder, nullptr);
  std::set<int> partial;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (folder->childCount() > 0 && folder->childCount() < kRows) partial.insert(folder->childCount());
  });
  watch.start();
  folder->setExpanded(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !list.Busy(); }, 20000));
  watch.stop();
  EXPECT_GE(partial.size(), 2u);
  ASSERT_EQ(folder->childCount(), kRows);
  for (int i = 0; i < kRows; ++i)
    ASSERT_EQ(folder->child(i)->text(0), QStringLiteral("%1.osn").arg(kRows - 1 - i, 5, 10, QLatin1Char('0')));
}
