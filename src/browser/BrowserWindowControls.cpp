// The browser window's construction: its designed values and controls, applied
// from the layout table, and the binding of its handlers once each control is set.
#include "browser/BrowserLB.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowLayout.h"
#include "browser/BusyWheel.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace L = BrowserWindowLayout;

// Runs from the constructor before any control exists: the window gets its designed size and
// bounds and is centred on the primary screen's free area, or left where the window system puts it
// when there is no primary screen.
void BrowserWindow::Layout() {
  setWindowTitle(L::kTitle);
  // A floating window with close, minimise and maximise buttons, no full-screen button.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
  // Closing deletes the window; its destructor clears instance_ when it is the instance, so the
  // next Instance() makes a new window.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(L::kMinSize);
  setMaximumSize(L::kMaxSize);
  resize(L::kSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The designed rectangle is centred on the screen: with a free area centred on (960, 540), the
    // 600 x 400 window's top left goes to (660, 340).
    QRect r(QPoint(), L::kSize);
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

void BrowserWindow::CreateControls() { _CreateControls0(); }

void BrowserWindow::_CreateControls0() {
  // Each control takes its name, place and locked edges from its layout entry; an entry with tab
  // index -1 takes no focus, and the other tab indices are kept by the setTabOrder calls at the
  // end.
  auto place = [this](QWidget* w, const L::Control& design) {
    w->setObjectName(design.Name);
    Place(w, design.Rect, design.Locks);
    if (design.TabIndex < 0) w->setFocusPolicy(Qt::NoFocus);
  };

  c_.BLB = new BrowserLB();
  place(c_.BLB, L::kBLB);
  c_.BLB->setHeaderLabels({L::kHeadings[0], L::kHeadings[1], L::kHeadings[2]});
  for (int i = 0; i < 3; ++i) c_.BLB->setColumnWidth(i, L::kColumnWidths[i]);
  c_.BLB->header()->setVisible(true);
  c_.BLB->header()->setSectionsMovable(false);
  // Qt's own sorting stays off; the list's order comes from BrowserLB::SortBy, which LoadLB calls
  // when it puts in the root row.
  c_.BLB->setSortingEnabled(false);
  connect(c_.BLB, &QTreeWidget::itemDoubleClicked, this, [this] { BLB_DoubleClick(); });
  connect(c_.BLB, &QTreeWidget::itemSelectionChanged, this, &BrowserWindow::BLB_Change);
  // BLB_KeyDown returns true only for Escape while rows are selected, and then clears the
  // selection and the current row.
  c_.BLB->KeyDown = [this](BrowserLB&, const QString& key) { return BLB_KeyDown(key); };

  c_.OpenBtn = new QPushButton(L::kOpenCaption);
  place(c_.OpenBtn, L::kOpenBtn);
  // Stays disabled until BLB_Change sees a selected row.
  c_.OpenBtn->setEnabled(false);
  c_.OpenBtn->setAutoDefault(false);
  c_.OpenBtn->setDefault(true);  // drawn as the default button; Return is handled by the window
  connect(c_.OpenBtn, &QPushButton::clicked, this, &BrowserWindow::OpenBtn_Action);

  c_.CancelBtn = new QPushButton(L::kCancelCaption);
  place(c_.CancelBtn, L::kCancelBtn);
  c_.CancelBtn->setAutoDefault(false);
  connect(c_.CancelBtn, &QPushButton::clicked, this, &BrowserWindow::CancelBtn_Action);

  c_.OrivenPU = new QComboBox();
  place(c_.OrivenPU, L::kOrivenPU);
  c_.OrivenPU->setToolTip(L::kOrivenHelp);
  c_.OrivenPU->setCurrentIndex(0);  // no rows yet: chooses nothing
  // Connected after the index is set, so nothing runs OrivenPU_Change during construction; the
  // first choice comes from RefreshLB when the window is opened.
  connect(c_.OrivenPU, &QComboBox::currentIndexChanged, this, &BrowserWindow::OrivenPU_Change);

  c_.DriveLbl = new QLabel(L::kDriveText);
  place(c_.DriveLbl, L::kDriveLbl);
  c_.DriveLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  c_.DriveLbl->setTextInteractionFlags(Qt::NoTextInteraction);

  c_.ProgressWheel1 = new BusyWheel();
  place(c_.ProgressWheel1, L::kProgressWheel1);
  c_.ProgressWheel1->setVisible(false);
  // The list's busy state drives the wheel's visibility, and the wheel turns only while it is
  // visible.
  connect(c_.BLB, &BrowserLB::BusyChanged, c_.ProgressWheel1, &QWidget::setVisible);

  // Parented to the window, so it goes with it; every 50 ms it checks whether the device-volume
  // list changed size and refills the pop-up if so, until closeEvent stops it.
  c_.UpdateTimer = new QTimer(this);
  c_.UpdateTimer->setObjectName("UpdateTimer");
  c_.UpdateTimer->setInterval(L::kTimerPeriodMs);
  connect(c_.UpdateTimer, &QTimer::timeout, this, &BrowserWindow::UpdateTimer_Action);
  c_.UpdateTimer->start();

  // Follows the layout's tab indices 0 to 3.
  setTabOrder(c_.BLB, c_.OpenBtn);
  setTabOrder(c_.OpenBtn, c_.CancelBtn);
  setTabOrder(c_.CancelBtn, c_.OrivenPU);
}
