// The colour swatch on the colour button, and the system colour picker.
#include "platform/Dialogs.h"
#include "segwindow/BevelButton.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SpinControl.h"
#include "session/ValueText.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace {
// A spin's percentage times 2.55, cut to a whole number, held to 0..255. A text
// that starts with no number counts as 0.
int Component(const SpinControl* spin) {
  const double percent = static_cast<double>(ValueText::ParseNumber(spin->SpinText()->text()).Raw()) /
                         static_cast<double>(Currency::kScale);
  return static_cast<int>(std::clamp(std::trunc(percent * 2.55), 0.0, 255.0));
}

// A chosen component as the percentage that the spin takes: component / 2.55.
Currency PercentOf(int component) { return Currency::FromInt(component * 100).DividedBy(255); }
}  // namespace

QColor SegWindow::SpinColour() const { return QColor(Component(SpinRed()), Component(SpinGreen()), Component(SpinBlue())); }

void SegWindow::RedrawSwatch() {
  BevelButton* button = ChooseColorButton();
  QImage picture(button->size(), QImage::Format_ARGB32);
  picture.fill(SpinColour());
  button->SetIconAlign(1);
  button->SetIcon(QPixmap::fromImage(picture));
}

void SegWindow::SpinRed_Change(SpinControl*) { RedrawSwatch(); }
void SegWindow::SpinGreen_Change(SpinControl*) { RedrawSwatch(); }
void SegWindow::SpinBlue_Change(SpinControl*) { RedrawSwatch(); }

void SegWindow::ChooseColorButton_Action(BevelButton*) {
  QColor colour = SpinColour();
  const QPointer<SegWindow> self(this);
  colorPickerOpen_ = true;
  const bool confirmed = Platform::dialogs().SelectColor(colour, "", this);
  if (!self) return;
  if (confirmed) {
    SpinRed()->Validate(PercentOf(colour.red()));
    SpinGreen()->Validate(PercentOf(colour.green()));
    SpinBlue()->Validate(PercentOf(colour.blue()));
  }
  colorPickerOpen_ = false;
  // Another window that took the keys while the picker was open closes the window now.
  FollowTheKeys();
}
