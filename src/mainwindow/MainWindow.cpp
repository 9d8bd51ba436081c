#include "mainwindow/MainWindow.h"

#include "grid/CustomCell.h"
#include "grid/CustomListBox.h"
#include "mainwindow/DeviceWatch.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "platform/NativeFiles.h"
#include "segwindow/SegWindow.h"
#include "session/Globals.h"
#include "shell/App.h"
#include "shell/MainMenuBar.h"
#include "widgets/DesignedArea.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTimer>
#include <iterator>

QPointer<MainWindow> MainWindow::instance_;

MainWindow& MainWindow::Instance() {
  if (!instance_) {
    instance_ = new MainWindow();
    instance_->show();
  }
  return *instance_;
}

bool MainWindow::Exists() { return !instance_.isNull(); }

MainWindow::MainWindow() {
  setAttribute(Qt::WA_DeleteOnClose);
  instance_ = this;
  Layout();
  CreateControls();
  AddMenuHandlers();
  // A double-click on a row opens the segment detail window on it. A session shown
  // for viewing only has no fields to edit there: it beeps instead.
  SegWindow::BindSessionTable(SessionTable());
  connect(SessionTable(), &CustomListBox::DoubleClickedRow, this, [this](int row) {
    if (Globals::CurSession && !SessionEditable()) {
      Platform::Beep();
      return;
    }
    SegWindow::OpenOnRow(row, *this);
  });
  connect(SessionTable(), &CustomListBox::EditStarting, this, [this] { Run(Cmd::SessionTable); });
  // The keys of the menu's commands, wherever the focus stands in the window.
  qApp->installEventFilter(this);
  Event_Open();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  if (instance_ == this) instance_ = nullptr;
  Platform::SetDialogParent(nullptr);
}

void MainWindow::Layout() {
  QMenuBar* bar = MainMenuBar::Instance().CreateMenuBarWidget(this);
  setMenuBar(bar);
  setWindowTitle("Lumacraft");
  Platform::SetDialogParent(this);
}

void MainWindow::CreateControls() {
  _CreateControls0();
  // The menu bar sits inside the window here: keep the designed content area
  // and make the window taller by the bar's height.
  const int barHeight = menuBar()->sizeHint().height();
  setMinimumSize(651, 250 + barHeight);
  setMaximumSize(1304, 3200 + barHeight);
  resize(1304, 400 + barHeight);
}

QAction* MainWindow::MenuItem(const QString& name) { return MainMenuBar::Instance().Item(name); }

QTimer* MainWindow::CheckForOrivenTimer() const { return c_.CheckForOrivenThread->Timer(); }

void MainWindow::AddMenuHandlers() {
  // Items are shared by every main window; bind them to whichever one is open,
  // each to its command through the way in.
  for (const Command& c : Commands())
    if (QAction* item = MenuItem(c.name))
      connect(item, &QAction::triggered, this, [this, id = c.id] { Run(id); });
  connect(&MainMenuBar::Instance(), &MainMenuBar::MenuAboutToShow, this, &MainWindow::EnableItems);
}

void MainWindow::Event_Open() {
  SessionTable()->SetTextSize(12);
  TextSizeLabel()->setText(QString::number(SessionTable()->TextSize()) + "pt");
  VersionLabel()->setText("v" + QCoreApplication::applicationVersion());
  EnableItems();
  c_.CheckForOrivenThread->Start();
}

void MainWindow::SetContentsChanged(bool modified) {
  contentsChanged_ = modified;
  Event_ContentsChanged();
}

void MainWindow::Event_ContentsChanged() {
  const SessionPtr& s = Globals::CurSession;
  if (!s || s->FilePath.isEmpty()) return;
  setWindowTitle("Lumacraft - " + Platform::DisplayName(s->FilePath) + (contentsChanged_ ? " *" : ""));
  Update();
  EnableItems();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (Event_CancelClose()) {
    e->ignore();
    return;
  }
  Event_Close();
  e->accept();
}

bool MainWindow::Event_CancelClose() { return CheckNeedSave(); }

void MainWindow::Event_Close() { SegWindow::CloseIfOpen(); }

void MainWindow::CloseDetailWindow() {
  if (!SegWindow::Existing()) return;
  // A header pop-up the user has just chosen from shows the new choice already:
  // the window commits under the header it loaded with, and the pop-ups show the
  // choice again for the command that follows.
  QComboBox* const popups[] = {OSNVerPopup(), CCMPopup(), GCSPopup()};
  int chosen[std::size(popups)];
  for (size_t i = 0; i < std::size(popups); ++i) chosen[i] = popups[i]->currentIndex();
  Update();
  SegWindow::CloseIfOpen();
  for (size_t i = 0; i < std::size(popups); ++i) {
    const QSignalBlocker quiet(popups[i]);
    popups[i]->setCurrentIndex(chosen[i]);
  }
}

void MainWindow::CancelEditing() { SessionTable()->CC->Cancel(); }

void MainWindow::FillTable(const osnSession& session) { SessionTable()->FillTable(session); }

int MainWindow::RowCount() const { return SessionTable()->ListCount(); }
QString MainWindow::CellText(int row, int column) const { return SessionTable()->Cell(row, column); }
void MainWindow::SetCellText(int row, int column, const QString& text) { SessionTable()->SetCell(row, column, text); }
SessionView::RowSource MainWindow::SourceOfRow(int row, const SessionPtr& s) const {
  return SessionTable()->TableModel().Source(row, s);
}
void MainWindow::NoteRebuilt(const SessionPtr& s) { SessionTable()->TableModel().NoteRebuilt(s); }
void MainWindow::ShowStoredTexts() { SessionTable()->ShowStoredTexts(); }
void MainWindow::FollowDecimalPoint() { SessionTable()->FollowDecimalPoint(); }

int MainWindow::ColumnOfField(int field) const {
  const auto& settings = SessionTable()->ColumnSettings;
  for (size_t i = 0; i < settings.size(); ++i)
    if (settings[i].Field == field) return static_cast<int>(i);
  return -1;
}

void MainWindow::InsertRow(int row, int like) { SessionTable()->InsertCopyOfRow(row, like); }

int MainWindow::FieldOfColumn(int column) const {
  const auto& settings = SessionTable()->ColumnSettings;
  return column >= 0 && column < static_cast<int>(settings.size()) ? settings[static_cast<size_t>(column)].Field : -1;
}

int MainWindow::TypeOfColumn(int column) const {
  const auto& settings = SessionTable()->ColumnSettings;
  return column >= 0 && column < static_cast<int>(settings.size()) ? settings[static_cast<size_t>(column)].Type : -1;
}

void MainWindow::ClearSelectedCells() { SessionTable()->SelectedCells.clear(); }
void MainWindow::SetShowDiffs(bool on) { SessionTable()->ShowDiffs = on; }

int MainWindow::HeaderChoiceIndex(HeaderChoice which) const {
  switch (which) {
    case VersionChoice: return OSNVerPopup()->currentIndex();
    case ColourModeChoice: return CCMPopup()->currentIndex();
    case ColourSetChoice: return GCSPopup()->currentIndex();
  }
  return -1;
}
