// The three header pop-ups: a user's choice rebuilds the session.
#include "mainwindow/MainWindow.h"
#include "session/Globals.h"

#include <QComboBox>

namespace {
// Whether the pop-up's chosen name differs from the name in header word i. A
// pop-up with no chosen row (while it is being refilled) changes nothing.
bool differsFromHeader(const QComboBox* popup, quint8 i) {
  const SessionPtr& s = Globals::CurSession;
  if (!s || !s->Header || popup->currentIndex() < 0) return false;
  return s->Header->ValAsString(i).compare(popup->currentText(), Qt::CaseInsensitive) != 0;
}
}  // namespace

void MainWindow::GCSPopup_Change() {
  if (differsFromHeader(GCSPopup(), 5)) osnSession::Update(*this);
}

void MainWindow::CCMPopup_Change() {
  if (differsFromHeader(CCMPopup(), 4)) osnSession::Update(*this);
}

void MainWindow::OSNVerPopup_Change() {
  const SessionPtr& s = Globals::CurSession;
  if (!s || !s->Header) return;
  const quint16 version = s->Header->Value(3);
  const int index = OSNVerPopup()->currentIndex();
  // Versions above 2 are shown as they are and never rebuilt from here.
  const bool differs = version <= 1 ? index != 0 : version == 2 ? index != 1 : false;
  if (differs) osnSession::Update(*this);
}
