// Loading the navigator's segment into the detail window, and committing the
// window's values back through the session table.
#include "grid/CustomListBox.h"
#include "segwindow/BevelButton.h"
#include "segwindow/Navigator.h"
#include "segwindow/PopUpControl.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SpinControl.h"
#include "session/Globals.h"
#include "session/ValueText.h"

#include <QLabel>

int SegWindow::ShownColumn(int field) const {
  const CustomListBox* table = SegNavigator()->List();
  if (!table) return -1;
  const int column = table->FindColByField(field);
  return column >= 0 && table->WidthActual(column) > 0 ? column : -1;
}

bool SegWindow::RowInTable(int row) const {
  const CustomListBox* table = SegNavigator()->List();
  return table && row >= 0 && row < table->ListCount();
}

bool SegWindow::HoldsLoadedSegment(int row) const {
  const SessionPtr loaded = loadedSession_.lock();
  if (!loaded || loaded != Globals::CurSession || row != loadedRow_ || loadedSegment_ < 0) return false;
  return SegNavigator()->List()->TableModel().Source(row, loaded).segment == loadedSegment_;
}

qint64 SegWindow::ValueOf(const QWidget* control) {
  if (auto* spin = qobject_cast<const SpinControl*>(control)) return spin->Value().Raw();
  if (auto* list = qobject_cast<const PopUpControl*>(control)) return list->ListIndex();
  return 0;
}

void SegWindow::SegNavigator_Change(Navigator* navigator) {
  const int row = navigator->Row();
  const SessionPtr session = Globals::CurSession;
  // Nothing is loaded until a row of the current session is.
  loadedSession_.reset();
  loadedRow_ = -1;
  loadedSegment_ = -1;
  loadedValues_.clear();
  // Only a row that both the table and the session have is loaded.
  if (RowInTable(row) && session && row < static_cast<int>(session->Segments.size())) {
    const osnSegment& segment = session->Segments[static_cast<size_t>(row)];
    const ValueText::DecimalPointPin pin;
    for (const QPointer<QWidget>& entry : Ctrls) {
      if (auto* spin = qobject_cast<SpinControl*>(entry)) {
        if (ShownColumn(spin->Field) < 0) {
          spin->hide();
          continue;
        }
        spin->Validate(ValueText::ParseNumber(segment.ValAsString(static_cast<quint8>(spin->Field))));
        spin->show();
      } else if (auto* list = qobject_cast<PopUpControl*>(entry)) {
        if (ShownColumn(list->Field) < 0) {
          list->hide();
          continue;
        }
        list->SetListIndex(segment.Value(static_cast<quint8>(list->Field)));
        list->show();
      } else {
        continue;
      }
      loadedValues_.insert(entry, ValueOf(entry));
    }
    loadedSession_ = session;
    loadedRow_ = row;
    loadedSegment_ = navigator->List()->TableModel().Source(row, session).segment;
  }
  SpinLModPW()->setVisible(PopupLModWave()->ListIndex() == 1);
  SpinSModPW()->setVisible(PopupSModWave()->ListIndex() == 1);
  SpinSPW()->setVisible(PopupSWave()->ListIndex() == 1);
  LblLModWave()->setVisible(!PopupLModWave()->isHidden());
  LblSModWave()->setVisible(!PopupSModWave()->isHidden());
  LblSWave()->setVisible(!PopupSWave()->isHidden());
  LblCS()->setVisible(!PopupCS()->isHidden());
  ChooseColorButton()->setVisible(!SpinRed()->isHidden());
}

void SegWindow::SegNavigator_Update(Navigator*) { UpdateSession(); }

void SegWindow::UpdateSession() {
  CustomListBox* table = SegNavigator()->List();
  const int row = SegNavigator()->Row();
  // A row that holds another segment now (rows deleted, moved, the session
  // rebuilt, undone or replaced since the load) takes nothing of this window.
  if (!RowInTable(row) || !HoldsLoadedSegment(row)) return;
  // The cells are compared with the window's texts in the user's present form.
  table->FollowDecimalPoint();
  bool changed = false;
  auto write = [&](int column, const QString& text) {
    if (table->Cell(row, column) == text) return;
    table->SetCell(row, column, text);
    changed = true;
  };
  const ValueText::DecimalPointPin pin;
  for (const QPointer<QWidget>& entry : Ctrls) {
    // Only what the user changed since the load is written.
    const auto loaded = loadedValues_.constFind(entry);
    if (loaded == loadedValues_.cend() || *loaded == ValueOf(entry)) continue;
    if (auto* spin = qobject_cast<SpinControl*>(entry)) {
      const int column = ShownColumn(spin->Field);
      if (column >= 0) write(column, spin->ValidatedText());
    } else if (auto* list = qobject_cast<PopUpControl*>(entry)) {
      const int column = ShownColumn(list->Field);
      // A list that shows no name leaves its cell as it is.
      if (column >= 0 && list->ListIndex() >= 0) write(column, list->currentText());
    }
  }
  // Leaving a segment as it was changes nothing: no rebuild, no undo step.
  if (!changed) return;
  osnSession::CommitEdit(table->View(), osnSession::Diffs::Show);
}

void SegWindow::PopupSWave_Change(PopUpControl* list) { SpinSPW()->setVisible(list->ListIndex() == 1); }
void SegWindow::PopupSModWave_Change(PopUpControl* list) { SpinSModPW()->setVisible(list->ListIndex() == 1); }
void SegWindow::PopupLModWave_Change(PopUpControl* list) { SpinLModPW()->setVisible(list->ListIndex() == 1); }
