// The three header pop-ups: a user's choice rebuilds the session.
#include "mainwindow/MainWindow.h"
#include "session/Globals.h"

#include <QComboBox>

namespace {
// Whether the pop-up's chosen name differs from the name in header word i. A
// pop-up with no chosen row (while it is being refilled) changes nothing.
bool differsFromHeader(const QComboBox* popup, osnHeader::Word i) {
  const SessionPtr& s = Globals::CurSession;
  if (!s || !s->Header || popup->currentIndex() < 0) return false;
  return s->Header->ValAsString(i).compare(popup->currentText(), Qt::CaseInsensitive) != 0;
}
}  // namespace

void MainWindow::GCSPopup_Change() {
  if (differsFromHeader(GCSPopup(), osnHeader::GCS)) osnSession::CommitEdit(*this, osnSession::Diffs::Keep);
}

void MainWindow::CCMPopup_Change() {
  if (differsFromHeader(CCMPopup(), osnHeader::CCM)) osnSession::CommitEdit(*this, osnSession::Diffs::Keep);
}

void MainWindow::OSNVerPopup_Change() {
  const SessionPtr& s = Globals::CurSession;
  if (!s || !s->Header) return;
  const quint16 version = s->Header->Value(osnHeader::FormatVersion);
  const int index = OSNVerPopup()->currentIndex();
  // The rows are versions 1 and 2. A version without a row shows no selection
  // until the user picks one; versions above 2 are never rebuilt from here.
  if (version <= 2 && index >= 0 && index + 1 != version) osnSession::CommitEdit(*this, osnSession::Diffs::Keep);
}
