#include "segwindow/SegWindow.h"

#include "grid/CustomListBox.h"
#include "platform/WindowFocus.h"
#include "segwindow/BevelButton.h"
#include "segwindow/Navigator.h"
#include "segwindow/PopUpControl.h"
#include "segwindow/SegWindowLayout.h"
#include "segwindow/SpinControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QWindow>

namespace {
QPointer<SegWindow>& instance() {
  static QPointer<SegWindow> w;
  return w;
}
QPointer<CustomListBox>& boundTable() {
  static QPointer<CustomListBox> t;
  return t;
}
}  // namespace

SegWindow& SegWindow::Instance() {
  if (SegWindow* w = Existing()) return *w;
  CustomListBox* table = boundTable();
  auto* w = new SegWindow(table ? table->window() : nullptr);
  instance() = w;
  w->Open();
  return *w;
}

SegWindow* SegWindow::Existing() {
  SegWindow* w = instance();
  return w && !w->closed_ ? w : nullptr;
}

void SegWindow::CloseIfOpen() {
  if (SegWindow* w = Existing()) w->close();
}

void SegWindow::DiscardIfOpen() {
  if (SegWindow* w = Existing()) {
    w->discarded_ = true;
    w->close();
  }
}

void SegWindow::BindSessionTable(CustomListBox* table) { boundTable() = table; }

void SegWindow::OpenOnRow(int row, const QWidget& mainWindow) {
  SegWindow& w = Instance();
  w.SegNavigator()->SetRow(row);
  if (w.closed_) return;
  // Just below the main window, kept inside the available area of its screen.
  const QRect main = mainWindow.geometry();
  const QRect mainFrame = mainWindow.frameGeometry();
  const int titleBar = main.top() - mainFrame.top();
  const int lowerEdge = mainFrame.bottom() - main.bottom();
  const QScreen* screen = mainWindow.screen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(main.topLeft(), w.size());
  int top = main.top() + mainFrame.height();
  top = std::min(top, avail.bottom() + 1 - lowerEdge - w.height());
  top = std::max(top, avail.top() + titleBar);
  const int left = std::clamp(w.geometry().left(), avail.left() + lowerEdge,
                              std::max(avail.left() + lowerEdge, avail.right() + 1 - lowerEdge - w.width()));
  w.setGeometry(left, top, w.width(), w.height());
  w.show();
  w.raise();
  w.activateWindow();
}

SegWindow::SegWindow(QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
  // The window follows where the keys go: every change of the application's active
  // window reaches the window it leaves and the one it enters; where the desktop's
  // focus follows the pointer, the pointer's moves between windows, and the focus
  // starting or stopping to follow it or to go nowhere, are told apart.
  qApp->installEventFilter(this);
  Platform::OnFocusChangesTheToolkitMisses(this, [this] { FollowTheKeys(); });
}

SegWindow::~SegWindow() {
  // From here on nothing of the window runs: what its controls do on the way out
  // (a focused spin validates itself when the focus leaves it as the window goes)
  // reaches none of its handlers, and the accessor hands it out no more.
  closed_ = true;
  for (QWidget* control : std::as_const(controls_)) {
    control->disconnect(this);
    control->blockSignals(true);
  }
  if (instance() == this) instance() = nullptr;
}

void SegWindow::Layout() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(SegWindowLayout::kTitle);
  setFixedSize(SegWindowLayout::kWindowSize);
  // Centred on the screen of the window it belongs to.
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
  if (screen) {
    QRect r(QPoint(), SegWindowLayout::kWindowSize);
    r.moveCenter(screen->availableGeometry().center());
    setGeometry(r);
  }
}

void SegWindow::CreateControls() { _CreateControls0(); }

void SegWindow::Open() {
  if (opened_) return;
  opened_ = true;
  for (const SegWindowLayout::Control& c : SegWindowLayout::kControls) {
    if (c.kind == SegWindowLayout::Kind::Spin) Find<SpinControl>(c.name)->Event_Open();
    if (c.kind == SegWindowLayout::Kind::Popup) Find<PopUpControl>(c.name)->Event_Open();
  }
  Event_Open();
}

template <class T>
T* SegWindow::Find(const char* name) const {
  return qobject_cast<T*>(controls_.value(QString::fromLatin1(name)));
}

QGroupBox* SegWindow::GroupBox1() const { return Find<QGroupBox>("GroupBox1"); }
SpinControl* SegWindow::SpinSegTime() const { return Find<SpinControl>("SpinSegTime"); }
SpinControl* SegWindow::SpinBeat() const { return Find<SpinControl>("SpinBeat"); }
QGroupBox* SegWindow::SoundGroup() const { return Find<QGroupBox>("SoundGroup"); }
QLabel* SegWindow::LblSWave() const { return Find<QLabel>("LblSWave"); }
QLabel* SegWindow::LblSModWave() const { return Find<QLabel>("LblSModWave"); }
SpinControl* SegWindow::SpinSPW() const { return Find<SpinControl>("SpinSPW"); }
SpinControl* SegWindow::SpinSModPW() const { return Find<SpinControl>("SpinSModPW"); }
PopUpControl* SegWindow::PopupSWave() const { return Find<PopUpControl>("PopupSWave"); }
PopUpControl* SegWindow::PopupSModWave() const { return Find<PopUpControl>("PopupSModWave"); }
SpinControl* SegWindow::SpinVolume() const { return Find<SpinControl>("SpinVolume"); }
SpinControl* SegWindow::SpinDepthS() const { return Find<SpinControl>("SpinDepthS"); }
SpinControl* SegWindow::SpinPhaseS() const { return Find<SpinControl>("SpinPhaseS"); }
SpinControl* SegWindow::SpinPitchR() const { return Find<SpinControl>("SpinPitchR"); }
SpinControl* SegWindow::SpinPitchL() const { return Find<SpinControl>("SpinPitchL"); }
Navigator* SegWindow::SegNavigator() const { return Find<Navigator>("SegNavigator"); }
QGroupBox* SegWindow::LightGroup() const { return Find<QGroupBox>("LightGroup"); }
QLabel* SegWindow::LblLModWave() const { return Find<QLabel>("LblLModWave"); }
QLabel* SegWindow::LblCS() const { return Find<QLabel>("LblCS"); }
SpinControl* SegWindow::SpinPhaseL() const { return Find<SpinControl>("SpinPhaseL"); }
SpinControl* SegWindow::SpinDepthL() const { return Find<SpinControl>("SpinDepthL"); }
SpinControl* SegWindow::SpinBright() const { return Find<SpinControl>("SpinBright"); }
PopUpControl* SegWindow::PopupLModWave() const { return Find<PopUpControl>("PopupLModWave"); }
PopUpControl* SegWindow::PopupCS() const { return Find<PopUpControl>("PopupCS"); }
SpinControl* SegWindow::SpinRed() const { return Find<SpinControl>("SpinRed"); }
SpinControl* SegWindow::SpinGreen() const { return Find<SpinControl>("SpinGreen"); }
SpinControl* SegWindow::SpinBlue() const { return Find<SpinControl>("SpinBlue"); }
BevelButton* SegWindow::ChooseColorButton() const { return Find<BevelButton>("ChooseColorButton"); }
SpinControl* SegWindow::SpinLModPW() const { return Find<SpinControl>("SpinLModPW"); }

void SegWindow::Event_Open() { SegNavigator()->SetList(boundTable()); }

void SegWindow::Event_Deactivate() {
  if (!colorPickerOpen_) close();
}

void SegWindow::Event_Close() {
  if (!discarded_) UpdateSession();
}

void SegWindow::FollowTheKeys() {
  // Decided from where the keys go alone, whatever told of a change: this window's
  // own deactivation does not come again once it is inactive (the focus passed to no
  // window, or to a dialog of its own, before another window took it).
  if (closed_ || colorPickerOpen_ || !isVisible()) return;
  // The desktop's own answer first: the toolkit hears of a change late, and keeps a
  // window as its active one while the keys reach that window only because the
  // pointer is in it.
  const Platform::DesktopFocus desktop = Platform::WhereTheKeysGo();
  // A window of the program that the desktop named, or, where the desktop sends the
  // keys to whatever window the pointer is in, the program's window the pointer is in.
  const QWidget* holder = desktop.window;
  if (desktop.holder == Platform::FocusHolder::PointerWindow) {
    // The pointer in no window of the program.
    if (!holder) return;
  } else if (!holder) {
    // No window of the program that the desktop could name: the toolkit's active
    // window, where it has one (a desktop it cannot ask names none).
    holder = QApplication::activeWindow();
    if (!holder) {
      // A window of another program; none where the keys go nowhere.
      if (desktop.holder == Platform::FocusHolder::AWindow && hadTheKeys_) Event_Deactivate();
      return;
    }
  }
  // Its own dialogs and pop-up lists are not another window.
  for (const QWidget* w = holder; w; w = w->parentWidget())
    if (w == this) {
      hadTheKeys_ = true;
      return;
    }
  // Until it has had them once, another window is still giving them up to it (the
  // click that opened it, told late).
  if (hadTheKeys_) Event_Deactivate();
}

bool SegWindow::eventFilter(QObject* watched, QEvent* e) {
  // Told to every window the change concerns (and passed on to its controls): the
  // application's active window changed; or the pointer entered or left a window of
  // the program, which matters where the keys follow the pointer.
  const QEvent::Type type = e->type();
  const bool activation = type == QEvent::WindowActivate || type == QEvent::WindowDeactivate;
  const bool crossing = (type == QEvent::Enter || type == QEvent::Leave) && !QApplication::activeWindow();
  if ((activation || crossing) && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
    FollowTheKeys();
  return QWidget::eventFilter(watched, e);
}

void SegWindow::closeEvent(QCloseEvent* e) {
  if (closed_) {
    e->accept();
    return;
  }
  // Gone from here on: the accessor builds a new window, whatever the commit does.
  closed_ = true;
  Event_Close();
  e->accept();
}
