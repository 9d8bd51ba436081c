// Bringing the window's controls in line with the session, the undo history,
// the selection, the clipboard and the known device volumes.
#include "grid/CustomListBox.h"
#include "mainwindow/DeviceWatch.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/TimeControl.h"
#include "platform/Dialogs.h"
#include "platform/Resources.h"
#include "session/Globals.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

void MainWindow::Update() {
  const SessionPtr& s = Globals::CurSession;
  if (!s || !s->Header) return;
  const osnHeader& h = *s->Header;
  const quint16 version = h.Value(osnHeader::FormatVersion);
  // A version the pop-up has no row for ("1" and "2") shows no selection, and a
  // rebuild keeps it.
  OSNVerPopup()->setCurrentIndex(version == 1 || version == 2 ? version - 1 : -1);
  const quint16 ccm = h.Value(osnHeader::CCM), gcs = h.Value(osnHeader::GCS);
  CCMPopup()->setCurrentIndex(ccm < CCMPopup()->count() ? ccm : -1);
  GCSPopup()->setCurrentIndex(gcs < GCSPopup()->count() ? gcs : -1);

  CustomListBox* table = SessionTable();
  const int columns = static_cast<int>(s->FieldsPerSeg()) + 1;
  if (table->ColumnCount() != columns) table->SetColumnCount(columns);

  if (version == 2) {
    const int mode = CCMPopup()->currentIndex();
    for (int field = SegCS; field <= Blue; ++field) {
      const int col = table->FindColByField(field);
      if (col < 0) continue;
      const bool shown = field == SegCS ? mode == 2 : mode == 3;
      table->SetDesignedWidth(col, shown ? table->ColumnSettings[static_cast<size_t>(col)].Width : 0);
    }
    CCMPopup()->setVisible(true);
    GCSPopup()->setVisible(mode == 1);
  } else {
    CCMPopup()->setVisible(false);
    GCSPopup()->setVisible(false);
  }
  CCMLabel()->setVisible(CCMPopup()->isVisibleTo(this));
  GCSLabel()->setVisible(GCSPopup()->isVisibleTo(this));
  SessTime()->SetTime(h.Value(osnHeader::SessLength));
  ChartOnScreenFollowsSession();
  update();
  table->viewport()->update();
}

void MainWindow::Initialize() {
  // A session shown for viewing only keeps its header controls disabled.
  const bool editable = SessionEditable();
  OSNVerPopup()->setEnabled(editable);
  CCMPopup()->clear();
  CCMPopup()->addItems(osnHeader::CCMNames);
  CCMPopup()->setEnabled(editable);
  GCSPopup()->clear();
  GCSPopup()->addItems(osnHeader::GCSNames);
  GCSPopup()->setEnabled(editable);
  SessTime()->setEnabled(editable);
  // The charts first, so that Update finds the one on screen drawn already.
  UpdateChart();
  Update();
  if (!editable && Globals::CurSession)
    Platform::dialogs().Message(Globals::CurSession->ViewOnlyReason(), "Lumacraft", Platform::Dialogs::Icon::Information);
}

bool MainWindow::SessionEditable() const {
  const SessionPtr& s = Globals::CurSession;
  return s && s->LayoutKnown();
}

void MainWindow::EnableItems() {
  const bool haveSession = static_cast<bool>(Globals::CurSession);
  // Commands that change the segments need a session that can be laid out.
  const bool editable = SessionEditable();
  MenuItem("FileSave")->setEnabled(haveSession);
  MenuItem("EditMenu")->setEnabled(haveSession);
  MenuItem("EditAdd")->setEnabled(editable);
  QAction* undo = MenuItem("EditUndo");
  undo->setText("&Undo (" + QString::number(osnSession::UndoBuffer.size()) + ")");
  undo->setEnabled(!osnSession::UndoBuffer.empty());
  const int selected = editable ? SessionTable()->SelCount() : 0;
  bool paste = false;
  if (selected > 0) paste = QGuiApplication::clipboard()->text().size() > 8;
  MenuItem("EditPaste")->setEnabled(paste);
  MenuItem("EditClear")->setEnabled(selected > 0);
  ClearButton()->setEnabled(MenuItem("EditClear")->isEnabled());
  const DeviceWatch::BrowserItem browser = DeviceWatch::ToolsBrowserItem();
  MenuItem("ToolsBrowser")->setEnabled(browser.Enabled);
  MenuItem("ToolsBrowser")->setText(browser.Caption);
  SplitButton()->setEnabled(selected > 0);
  AddButton()->setEnabled(editable);
  MenuItem("ToolsUpdate")->setEnabled(!Platform::ResourcePath("FWUpdaterFolder").isEmpty());
}
