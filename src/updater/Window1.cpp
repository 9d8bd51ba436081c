/*
 * Builds the wizard's window from the Window1Layout table and acts as the wizard's view. The
 * constructor fills each null part with a real one and hands all parts to a Wizard, then creates
 * the controls. The button, the timer and the close event forward to that wizard, and the wizard
 * drives the window back through the WizardView overrides, which find controls by designed name in
 * controls_.
 */
#include "updater/Window1.h"

#include "platform/Dialogs.h"
#include "updater/App.h"
#include "updater/LinuxCopier.h"
#include "updater/LinuxEjector.h"
#include "updater/LinuxVolumes.h"
#include "updater/QtServices.h"
#include "updater/core/Layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

namespace Flashwell {
namespace {
constexpr const char* kLineEnd = "\n";

QPointer<Window1>& instance() {
  static QPointer<Window1> window;
  return window;
}

template <typename Part, typename Real>
Part* OrReal(Part* given, std::vector<std::shared_ptr<void>>& owned) {
  // A given part is returned untouched; otherwise a Real is made and kept in owned, so it lives as
  // long as the window.
  if (given) return given;
  auto real = std::make_shared<Real>();
  owned.push_back(real);
  return real.get();
}
}  // namespace

Window1::Window1(Window1Parts parts) : parts_(std::move(parts)) {
  // Parts are filled before the Wizard is made, since WizardServices copies these pointers.
  parts_.Volumes = OrReal<VolumeFiles, LinuxVolumes>(parts_.Volumes, owned_);
  parts_.Copy = OrReal<Copier, LinuxCopier>(parts_.Copy, owned_);
  parts_.Eject = OrReal<Ejector, LinuxEjector>(parts_.Eject, owned_);
  parts_.Ask = OrReal<Dialogs, QtDialogs>(parts_.Ask, owned_);
  parts_.Keys = OrReal<Keyboard, QtKeyboard>(parts_.Keys, owned_);
  parts_.Resource = OrReal<Resources, QtResources>(parts_.Resource, owned_);
  wizard_ = std::make_unique<Wizard>(WizardServices{this, parts_.Volumes, parts_.Copy, parts_.Eject, parts_.Ask,
                                                    parts_.Keys, parts_.Resource, kLineEnd});
  // Event_Open must follow Layout, because Layout sets the title that Event_Open appends the
  // version to.
  Layout();
  _CreateControls0();
  Event_Open();
}

Window1::~Window1() {
  // Qt's override cursors stack, so one still set by SetWaitCursor is popped here.
  if (waiting_) QApplication::restoreOverrideCursor();
  wizard_.reset();  // no step result reaches the window from here on
}

Window1* Window1::Instance() {
  // Null on the first call and again after WA_DeleteOnClose has deleted a closed window; either
  // way a new window is made and shown.
  if (!instance()) {
    auto* window = new Window1;
    window->setAttribute(Qt::WA_DeleteOnClose);
    instance() = window;
    Platform::SetDialogParent(window);
    window->show();
  }
  return instance();
}

void Window1::Layout() {
  const WindowDesign design = Window1Layout(kLineEnd);
  setWindowTitle(QString::fromStdString(design.Title));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(design.Width, design.Height);
  // Centres on the primary screen's free area: with its centre at (960, 540) and a 500 by 400
  // design, the corner goes to (710, 340).
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(design.Width / 2, design.Height / 2));
  }
}

void Window1::_CreateControls0() {
  const WindowDesign design = Window1Layout(kLineEnd);
  QStackedWidget* panel = nullptr;
  // Controls come in table order, so a parent must be listed before the controls placed in it.
  for (const ControlDesign& c : design.Controls) {
    // The parent widget and its origin in window coordinates: the designed places are
    // window coordinates whatever the parent.
    QWidget* parent = this;
    QPoint origin;
    // Page-panel children go onto their page's widget; other children are shifted by their
    // parent's designed corner, so a parent at (10, 20) puts a child designed at (30, 50) at (20,
    // 30).
    if (c.Parent == "PagePanel1" && panel) {
      parent = panel->widget(c.Page);
    } else if (const ControlDesign* p = FindControl(design, c.Parent)) {
      parent = controls_.value(QString::fromStdString(c.Parent));
      origin = QPoint(p->Left, p->Top);
    }
    const QRect place(QPoint(c.Left, c.Top) - origin, QSize(c.Width, c.Height));
    const QString name = QString::fromStdString(c.Name);
    QWidget* widget = nullptr;
    switch (c.Kind) {
      case ControlKind::PagePanel: {
        panel = new QStackedWidget(parent);
        for (int page = 0; page < c.PanelCount; ++page) panel->addWidget(new QWidget(panel));
        panel->setCurrentIndex(0);
        widget = panel;
        break;
      }
      case ControlKind::Label: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromStdString(c.Text));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(c.Multiline);
        QFont font = QApplication::font();
        if (c.TextSize > 0) font.setPointSize(c.TextSize);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(c.TextColor.Red, c.TextColor.Green, c.TextColor.Blue));
        label->setPalette(palette);
        widget = label;
        break;
      }
      case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 0);  // activity without an amount
        bar->setTextVisible(false);
        widget = bar;
        break;
      }
      case ControlKind::PushButton: {
        auto* button = new QPushButton(QString::fromStdString(c.Text), parent);
        button->setDefault(c.Default);
        widget = button;
        break;
      }
      // The timer is no widget, so it stays out of controls_ and Control returns nullptr for its
      // name.
      case ControlKind::Timer: {
        timer_ = new QTimer(this);
        timer_->setObjectName(name);
        timer_->setInterval(c.PeriodMs);
        timer_->setSingleShot(false);
        break;
      }
    }
    // PushButton1 finds the button in controls_ by name, so its connection below must come after
    // this insertion.
    if (widget) {
      widget->setObjectName(name);
      widget->setGeometry(place);
      widget->setVisible(c.Visible);
      controls_.insert(name, widget);
    }
    // Handlers only once the designed values are in place.
    if (c.Kind == ControlKind::PushButton)
      connect(PushButton1(), &QPushButton::clicked, this, &Window1::PushButton1_Action);
    // The timer starts with the window and ticks the wizard every PeriodMs until StopTimer.
    if (c.Kind == ControlKind::Timer) {
      connect(timer_, &QTimer::timeout, this, &Window1::Timer1_Action);
      timer_->start();
    }
  }
}

void Window1::Event_Open() { setWindowTitle(windowTitle() + " v" + App::Version()); }

void Window1::PushButton1_Action() { wizard_->Next(); }

void Window1::Timer1_Action() { wizard_->TimerTick(); }

void Window1::ToFront() {
  showNormal();
  raise();
  activateWindow();
}

void Window1::keyPressEvent(QKeyEvent* event) {
  // The Next button is the default button: Return activates it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && PushButton1()->isEnabled()) {
    // click emits clicked, so Return runs PushButton1_Action; with the button disabled, the key
    // falls through to QWidget.
    PushButton1()->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Window1::closeEvent(QCloseEvent* event) {
  // wizard_ may already be reset by the destructor; a true CancelClose keeps the window open.
  if (wizard_ && wizard_->CancelClose()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

// These getters give nullptr for an unknown name or a control of another type.
QStackedWidget* Window1::PagePanel1() const { return qobject_cast<QStackedWidget*>(Control("PagePanel1")); }
QProgressBar* Window1::ProgressBar1() const { return qobject_cast<QProgressBar*>(Control("ProgressBar1")); }
QProgressBar* Window1::ProgressBar2() const { return qobject_cast<QProgressBar*>(Control("ProgressBar2")); }
QPushButton* Window1::PushButton1() const { return qobject_cast<QPushButton*>(Control("PushButton1")); }
QLabel* Window1::Text(const char* name) const { return qobject_cast<QLabel*>(Control(name)); }

void Window1::ShowPage(int page) { PagePanel1()->setCurrentIndex(page); }

void Window1::SetText(const std::string& control, const std::string& text) {
  if (QLabel* label = qobject_cast<QLabel*>(Control(QString::fromStdString(control))))
    label->setText(QString::fromStdString(text));
}

void Window1::SetProgressVisible(const std::string& bar, bool visible) {
  if (QWidget* w = Control(QString::fromStdString(bar))) w->setVisible(visible);
}

void Window1::SetWaitCursor(bool wait) {
  // Repeated calls with the same value do nothing, so each set cursor has exactly one restore.
  if (wait == waiting_) return;
  waiting_ = wait;
  if (wait)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void Window1::SetButtonEnabled(bool enabled) { PushButton1()->setEnabled(enabled); }

void Window1::SetButtonCaption(const std::string& caption) {
  PushButton1()->setText(QString::fromStdString(caption));
}

void Window1::StopTimer() { timer_->stop(); }

void Window1::Quit(int exitCode) {
  if (parts_.Quit) {
    parts_.Quit(exitCode);
    return;
  }
  // exit only makes the event loop return exitCode; close then shuts the window.
  QCoreApplication::exit(exitCode);
  close();
}

}  // namespace Flashwell
