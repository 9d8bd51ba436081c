// The main window's designed controls: places, captions, fonts, colours and
// initial states, and the binding of the window's handlers to their events.
#include "charts/Figure.h"
#include "grid/CustomListBox.h"
#include "mainwindow/DeviceWatch.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/TimeControl.h"
#include "widgets/DesignedArea.h"
#include "widgets/UpDownArrows.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace {
// The size the content area is designed at; every rectangle placed below is in these coordinates,
// so the version label at x 1171 with width 124 ends at 1295, inside the width of 1304.
const QSize kDesignedContent(1304, 400);
const QColor kBackground(0xFA, 0xFB, 0xDD);

// One heading per table column, 21 in all, the first a blank one over the row column;
// kColumnWidths gives the 21 widths in the same order.
const char* const kHeadings[] = {" ",        "Time",     "Beat",     "L Ptch",   "R Ptch", "L Phse", "S Phse",
                                 "L AMDpth", "S AMDpth", "Bright",   "Vol",      "SndWF",  "SndModWF",
                                 "LgtModWF", "LgtModPW", "SndPW",    "SndModPW", "SegCS",  "Red",
                                 "Grn",      "Blue"};
// Comma-separated widths handed to SetColumnWidths, one for each heading above (the first, 35, for
// the blank column).
const char* const kColumnWidths = "35,65,54,54,54,54,54,70,70,54,54,78,78,78,68,68,68,95,40,40,40";

// Labels only display text: text interaction is off, and vertical centring is always added to the
// horizontal alignment the caller gives.
QLabel* makeLabel(const char* name, const QString& text, QColor color, Qt::Alignment align) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setAlignment(align | Qt::AlignVCenter);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return label;
}

// Every pop-up starts disabled; Initialize enables the header pop-ups only for an editable
// session. A listIndex of -1 starts it with no selection.
QComboBox* makePopup(const char* name, const QStringList& items, int listIndex) {
  auto* popup = new QComboBox();
  popup->setObjectName(name);
  popup->addItems(items);
  popup->setCurrentIndex(listIndex);
  popup->setEnabled(false);
  return popup;
}

// Buttons get a bold caption and are neither default nor auto-default, so none of them is pressed
// on behalf of the window.
QPushButton* makeButton(const char* name, const QString& caption, bool enabled) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  QFont f = button->font();
  f.setBold(true);
  button->setFont(f);
  button->setEnabled(enabled);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// Reports the pointer entering the version label and leaving the region made of
// the version label and the controls shown in front of it: moving from the label
// onto the text-size label or arrows is no exit, so the arrows can be clicked.
class HoverRegion : public QObject {
 public:
  // Parented to the label, so the filter lives as long as the label does; the label is the first
  // part, and only its Enter is reported.
  HoverRegion(QWidget* label, std::function<void()> enter, std::function<void()> exit)
      : QObject(label), enter_(std::move(enter)), exit_(std::move(exit)) {
    Add(label);
  }
  // WA_Hover makes the widget get Enter and Leave as the pointer crosses it; parts added later
  // widen the region without reporting their own Enter.
  void Add(QWidget* part) {
    part->setAttribute(Qt::WA_Hover);
    part->installEventFilter(this);
    parts_.push_back(part);
  }
  // A Leave from any part queues a check, and exit_ runs only if that check finds no part under
  // the pointer, e.g. moving from the label onto the arrows finds the arrows under it and reports
  // nothing.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Enter && watched == parts_.front()) enter_();
    // The pointer's next widget learns of it after this one's Leave; look once both are done.
    if (e->type() == QEvent::Leave) QTimer::singleShot(0, this, [this] {
        if (std::none_of(parts_.begin(), parts_.end(), [](QWidget* w) { return w->underMouse(); })) exit_();
      });
    // The events are only watched and still go on to their widgets.
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void()> enter_, exit_;
  std::vector<QWidget*> parts_;
};
}  // namespace

// Builds the controls in their numbered order; the hover region is made with the version label and
// gets the text-size controls once they exist, and the table's own set-up runs last.
void MainWindow::_CreateControls0() {
  auto* area = new DesignedArea(kDesignedContent, this);
  area->setObjectName("Content");
  area->setAutoFillBackground(true);
  QPalette pal = area->palette();
  pal.setColor(QPalette::Window, kBackground);
  area->setPalette(pal);
  area->setMinimumSize(651, 250);
  area->setMaximumSize(1304, 3200);
  setCentralWidget(area);
  c_.Content = area;

  // 1 VersionLabel: right-aligned, so that the text-size label and arrows, shown in
  // front of it, lie in the part its text leaves free.
  c_.VersionLabel = makeLabel("VersionLabel", "v", QColor(0x85, 0x85, 0x85), Qt::AlignRight);
  // The text-size label (x 1171, width 50) and the arrows (x 1226, width 13) lie over the left
  // part of this rectangle, which right-aligned text leaves empty.
  area->Place(c_.VersionLabel, {1171, 380, 124, 17}, LockRight | LockBottom);
  auto* hover =
      new HoverRegion(c_.VersionLabel, [this] { VersionLabel_MouseEnter(); }, [this] { VersionLabel_MouseExit(); });

  // 2 MainPanel
  c_.MainPanel = new TabPanel();
  c_.MainPanel->setObjectName("MainPanel");
  area->Place(c_.MainPanel, {8, 63, 1288, 317}, LockAll);
  c_.MainPanel->SetTabDefinition({"Session Table", "Segment Chart", "Session Chart"});
  c_.MainPanel->SetValue(0);
  connect(c_.MainPanel, &TabPanel::Change, this, &MainWindow::MainPanel_Change);
  // The top-left of each tab page, below the tab row, in designed coordinates; each page's control
  // is placed with its page as parent and this origin.
  const QPoint pageOrigin(8, 63 + TabPanel::kTabRowHeight);
  // All three pages share one rectangle, so the table and the two charts take the same place.
  const QRect pageRect(8, 101, 1288, 279);

  // 3 SessionTable
  c_.SessionTable = new CustomListBox(*this);
  c_.SessionTable->setObjectName("SessionTable");
  area->Place(c_.SessionTable, pageRect, LockAll, c_.MainPanel->Page(0), pageOrigin);
  // The Monospace hint keeps a fixed-width font where Courier itself is not installed.
  QFont tableFont("Courier");
  tableFont.setStyleHint(QFont::Monospace);
  tableFont.setBold(true);
  c_.SessionTable->setFont(tableFont);
  // The table starts at 11; the text-size label reads "12" until an arrow is first clicked and it
  // shows the real size.
  c_.SessionTable->SetTextSize(11);
  QStringList headings;
  for (const char* h : kHeadings) headings << h;
  c_.SessionTable->SetInitialHeadings(headings);
  c_.SessionTable->SetColumnWidths(kColumnWidths);
  c_.SessionTable->setFrameShape(QFrame::StyledPanel);

  // 4, 5 SegmentChart, SessionChart
  c_.SegmentChart = new charts::Figure(c_.MainPanel->Page(1));
  c_.SegmentChart->setObjectName("SegmentChart");
  area->Place(c_.SegmentChart, pageRect, LockAll, c_.MainPanel->Page(1), pageOrigin);
  c_.SessionChart = new charts::Figure(c_.MainPanel->Page(2));
  c_.SessionChart->setObjectName("SessionChart");
  area->Place(c_.SessionChart, pageRect, LockAll, c_.MainPanel->Page(2), pageOrigin);

  // 6 GCSPopup, 7 CCMPopup
  c_.GCSPopup = makePopup("GCSPopup", {}, 0);
  area->Place(c_.GCSPopup, {330, 30, 120, 20}, LockLeft | LockTop);
  // activated fires only on a user's choice, so Update setting the index from the header does not
  // run the command again.
  connect(c_.GCSPopup, &QComboBox::activated, this, [this] { Run(Cmd::GCSPopup); });
  c_.CCMPopup = makePopup("CCMPopup", {}, 0);
  area->Place(c_.CCMPopup, {86, 30, 228, 20}, LockLeft | LockTop);
  connect(c_.CCMPopup, &QComboBox::activated, this, [this] { Run(Cmd::CCMPopup); });

  // 8-10 labels
  c_.CCMLabel = makeLabel("CCMLabel", "Color Control Mode", Qt::black, Qt::AlignLeft);
  area->Place(c_.CCMLabel, {130, 5, 140, 20}, LockLeft | LockTop);
  c_.GCSLabel = makeLabel("GCSLabel", "Global ColorSet", Qt::black, Qt::AlignLeft);
  area->Place(c_.GCSLabel, {342, 5, 103, 20}, LockLeft | LockTop);
  c_.SessTimeLabel = makeLabel("SessTimeLabel", "Session Length", Qt::black, Qt::AlignLeft);
  area->Place(c_.SessTimeLabel, {1118, 3, 119, 20}, LockRight | LockTop);

  // 11 OSNVerPopup, 12 OSNVerLabel
  c_.OSNVerPopup = makePopup("OSNVerPopup", {"1", "2"}, -1);
  area->Place(c_.OSNVerPopup, {19, 30, 52, 20}, LockLeft | LockTop);
  connect(c_.OSNVerPopup, &QComboBox::activated, this, [this] { Run(Cmd::OSNVerPopup); });
  c_.OSNVerLabel = makeLabel("OSNVerLabel", "OSN Version", Qt::black, Qt::AlignLeft);
  area->Place(c_.OSNVerLabel, {10, 5, 76, 20}, LockLeft | LockTop);

  // 13 SessTime
  c_.SessTime = new TimeControl(*c_.SessionTable);
  c_.SessTime->setObjectName("SessTime");
  area->Place(c_.SessTime, {1108, 22, 129, 37}, LockRight | LockTop);
  c_.SessTime->SetTime(0);
  c_.SessTime->setEnabled(false);
  connect(c_.SessTime, &TimeControl::EditStarting, this, [this] { Run(Cmd::SessTime); });

  // 14-16 buttons
  c_.SplitButton = makeButton("SplitButton", "SPLIT", false);
  c_.SplitButton->setFlat(false);
  c_.SplitButton->setStyleSheet("QPushButton { border: 1px solid #858585; border-radius: 4px; }");
  area->Place(c_.SplitButton, {1237, 20, 61, 41}, LockRight | LockTop);
  connect(c_.SplitButton, &QPushButton::clicked, this, [this] { Run(Cmd::SplitButton); });
  c_.AddButton = makeButton("AddButton", "+", true);
  area->Place(c_.AddButton, {11, 383, 32, 15}, LockLeft | LockBottom);
  connect(c_.AddButton, &QPushButton::clicked, this, [this] { Run(Cmd::AddButton); });
  c_.ClearButton = makeButton("ClearButton", "-", true);
  area->Place(c_.ClearButton, {50, 383, 32, 15}, LockLeft | LockBottom);
  connect(c_.ClearButton, &QPushButton::clicked, this, [this] { Run(Cmd::ClearButton); });

  // 17 CheckForOrivenTimer (off until the window opens): the device watch's own
  // timer, which starts a pass of the watch every 100 ms unless one is under way.
  c_.CheckForOrivenThread = new DeviceWatch(Platform::SystemVolumeSource(), Platform::SystemDiskInfo(), this);
  CheckForOrivenTimer()->setObjectName("CheckForOrivenTimer");
  // The Tools menu's browser item follows the device list through EnableItems.
  connect(c_.CheckForOrivenThread, &DeviceWatch::OrivenVolsChanged, this, &MainWindow::EnableItems);

  // 19 TextSizeUpDown, 20 TextSizeLabel
  c_.TextSizeUpDown = new UpDownArrows();
  c_.TextSizeUpDown->setObjectName("TextSizeUpDown");
  area->Place(c_.TextSizeUpDown, {1226, 379, 13, 20}, LockLeft | LockTop);
  c_.TextSizeUpDown->setVisible(false);
  connect(c_.TextSizeUpDown, &UpDownArrows::Down, this, &MainWindow::TextSizeUpDown_Down);
  connect(c_.TextSizeUpDown, &UpDownArrows::Up, this, &MainWindow::TextSizeUpDown_Up);
  c_.TextSizeLabel = makeLabel("TextSizeLabel", "12", QColor(0xFC, 0x7F, 0x08), Qt::AlignLeft);
  c_.TextSizeLabel->setWordWrap(true);
  area->Place(c_.TextSizeLabel, {1171, 380, 50, 17}, LockRight | LockBottom);
  c_.TextSizeLabel->setVisible(false);
  // Added to the hover region so that moving from the version label onto these controls is not
  // taken as leaving it.
  hover->Add(c_.TextSizeLabel);
  hover->Add(c_.TextSizeUpDown);

  // The grid's own set-up, after its designed values.
  c_.SessionTable->Event_Open();
  connect(c_.SessionTable, &CustomListBox::Change, this, &MainWindow::EnableItems);
}
