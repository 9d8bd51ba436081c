// The device browser's behaviour: the volume pop-up, the content list's root,
// selection and opening of the chosen item.
#include "browser/BrowserWindow.h"

#include "browser/BrowserLB.h"
#include "browser/BrowserWindowLayout.h"
#include "platform/DebugLog.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "session/Globals.h"
#include "shell/App.h"
#include "shell/OSNFIleTypes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <unistd.h>

BrowserWindow* BrowserWindow::instance_ = nullptr;

BrowserWindow& BrowserWindow::Instance() {
  if (instance_) return *instance_;
  auto* w = new BrowserWindow();
  w->show();
  w->Event_Open();
  return *w;
}

bool BrowserWindow::Exists() { return instance_ != nullptr; }

BrowserWindow::BrowserWindow() : DesignedArea(BrowserWindowLayout::kSize) {
  // The window is the instance from the start of its construction on, so that
  // whatever runs during the construction and the opening finds this one.
  instance_ = this;
  Layout();
  CreateControls();
}

BrowserWindow::~BrowserWindow() {
  if (instance_ == this) instance_ = nullptr;
}

void BrowserWindow::Show() {
  if (closed_) return;
  show();
  raise();
  activateWindow();
}

void BrowserWindow::Event_Open() { RefreshLB(); }

void BrowserWindow::closeEvent(QCloseEvent* e) {
  closed_ = true;
  if (instance_ == this) instance_ = nullptr;
  c_.UpdateTimer->stop();
  // Listings under way are dropped with the rows.
  c_.BLB->DeleteAllRows();
  e->accept();
}

void BrowserWindow::keyPressEvent(QKeyEvent* e) {
  // Escape is the Cancel button's key and Return the Open button's.
  if (e->key() == Qt::Key_Escape) {
    c_.CancelBtn->click();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (c_.OpenBtn->isEnabled()) c_.OpenBtn->click();
    return;
  }
  DesignedArea::keyPressEvent(e);
}

void BrowserWindow::RefreshLB() {
  // The device watch writes the list on this thread; this copy is what the pop-up shows.
  const std::vector<Platform::Volume> vols = Globals::OrivenVols;
  OVols_ = static_cast<qint64>(vols.size()) - 1;
  {
    const QSignalBlocker block(c_.OrivenPU);
    c_.OrivenPU->clear();
    for (const Platform::Volume& v : vols) c_.OrivenPU->addItem(v.DisplayName);
    c_.OrivenPU->setCurrentIndex(vols.empty() ? -1 : 0);
  }
  // The first row is chosen (or, with no volume, none): the choice loads the list
  // or closes the window.
  OrivenPU_Change();
}

void BrowserWindow::OrivenPU_Change() {
  if (closed_) return;
  if (Globals::OrivenVols.empty()) {
    Globals::OrivenVol.reset();
    close();
    return;
  }
  const int index = c_.OrivenPU->currentIndex();
  // A row outside the device list (none chosen, or the list shrank since the last
  // refresh) chooses nothing; the timer's next refresh rebuilds the pop-up.
  if (index < 0 || static_cast<size_t>(index) >= Globals::OrivenVols.size()) return;
  Globals::OrivenVol = Globals::OrivenVols[static_cast<size_t>(index)];
  LoadLB();
}

void BrowserWindow::UpdateTimer_Action() {
  if (static_cast<qint64>(Globals::OrivenVols.size()) - 1 != OVols_) RefreshLB();
}

void BrowserWindow::LoadLB() {
  if (!Globals::OrivenVol) return;
  const Platform::Volume vol = *Globals::OrivenVol;
  BrowserLB& list = *c_.BLB;
  list.DeleteAllRows();
  QTreeWidgetItem* root = list.AddFolder(vol.Name);
  BrowserLB::SetRowTag(root, QFile::encodeName(vol.MountPoint));
  // The file system that is the device now: every listing and every open of an
  // item is measured against it, whatever is mounted at this place later.
  list.SetVolume(Platform::FileSystemAt(QFile::encodeName(vol.MountPoint)));
  list.SortBy(BrowserLB::NameColumn, Qt::AscendingOrder);
  list.header()->setVisible(true);
  root->setExpanded(true);
}

void BrowserWindow::BLB_Change() {
  if (c_.BLB->SelCount() >= 1) SelectedFile_ = BrowserLB::RowTag(c_.BLB->selectedItems().first());
  c_.OpenBtn->setEnabled(c_.BLB->SelCount() > 0);
}

void BrowserWindow::BLB_DoubleClick() {
  if (c_.BLB->SelCount() > 0 && !SelectedFile_.isEmpty()) OpenFile(SelectedFile_);
}

bool BrowserWindow::BLB_KeyDown(const QString& key) {
  if (key.isEmpty() || key.at(0).unicode() != 27 || c_.BLB->SelCount() < 1) return false;
  c_.BLB->clearSelection();
  c_.BLB->setCurrentItem(nullptr);
  return true;
}

void BrowserWindow::OpenBtn_Action() { OpenFile(SelectedFile_); }

void BrowserWindow::CancelBtn_Action() { close(); }

namespace {
// Tells the user why the item at path was not opened.
void NotOpened(const QByteArray& path, const QString& reason) {
  Platform::DebugLog("Not opened: '" + Platform::DisplayName(path) + "': " + reason);
  Platform::dialogs().Message("The item " + Platform::QuotedName(path) + " was not opened: " + reason, "Lumacraft",
                              Platform::Dialogs::Icon::Warning);
}
}  // namespace

void BrowserWindow::OpenFile(const QByteArray& path) {
  const std::optional<Platform::FileFacts> item = Platform::FactsOf(path);
  const std::optional<Platform::VolumeFileSystem> volume = c_.BLB->Volume();
  if (!item) {
    // Gone since it was listed: with the device itself gone, the user is told so.
    if (volume && !Platform::StillMounted(*volume)) NotOpened(path, QStringLiteral("the device is gone."));
    return;
  }
  // Only files have a type; a folder or volume has none, whatever its name.
  const QString type = item->Folder ? QString() : OSNFIleTypes::TypeOf(Platform::DisplayText(path));
  Platform::DebugLog("File Type: " + type);
  // The item is checked again when it is opened, whatever it was when it was
  // listed: it must still lie on the device volume's own file system as it was
  // listed (not on whatever is at the volume's place once the device is gone), as a
  // file or a folder, and not as a link put in its place since.
  if (volume && type == OSNFIleTypes::OSNFile()->Name) {
    // The application's open road for files from outside the window: it asks about
    // unsaved changes of the edited session first, as File > Open does. It runs
    // from the event loop once this handler is done, so that nothing of this window
    // is on the stack while the question is open (the window may close meanwhile).
    // The session is checked, and read from what was checked, once it is answered.
    if (App* app = App::Instance())
      QTimer::singleShot(0, app, [app, path, volume] { app->OpenFromDesktop(path, volume); });
    return;
  }
  // The desktop's opener takes a name: the name the system gives the item that was
  // checked, checked again, not the row's path (whose folders may have been swapped
  // for links since).
  QString reason = QStringLiteral("the device is gone.");  // no file system of it was found
  const int fd = volume ? Platform::OpenOnVolume(path, *volume, &reason) : -1;
  const std::optional<QByteArray> checked = fd >= 0 ? Platform::CheckedPathOf(fd, *volume, &reason) : std::nullopt;
  if (fd >= 0) ::close(fd);
  if (!checked) {
    NotOpened(path, reason);
    return;
  }
  if (!Platform::launcher().OpenWithDefaultApp(*checked))
    Platform::DebugLog("Could not open '" + Platform::DisplayName(path) + "' with its default application.");
}
