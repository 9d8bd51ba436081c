#include "segwindow/PopUpControl.h"

#include "segwindow/SegWindow.h"
#include "session/osnSegment.h"

#include <QSignalBlocker>

PopUpControl::PopUpControl(QWidget* parent) : QComboBox(parent) {
  QFont mono("Courier");
  mono.setStyleHint(QFont::Monospace);
  setFont(mono);
}

void PopUpControl::Event_Open() {
  {
    // Taking the rows is no choice of the user's: it raises no Change.
    const QSignalBlocker quiet(this);
    addItems(Type == 0 ? osnSegment::WFNames : osnSegment::CSNames);
  }
  if (auto* w = qobject_cast<SegWindow*>(window())) w->Ctrls.push_back(this);
}

void PopUpControl::SetListIndex(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }
