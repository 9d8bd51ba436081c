#pragma once

#include "session/SessionView.h"
#include "shell/osnSessionRepair.h"

#include <QMainWindow>
#include <QPointer>
#include <span>

class CustomListBox;
namespace charts {
class Figure;
}
class DeviceWatch;
class DesignedArea;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TabPanel;
class TimeControl;
class UpDownArrows;

// The editor's main window: the session table, the two charts, the header
// pop-ups, the session-length control and the segment buttons. One instance at a
// time, reached through Instance().
class MainWindow : public QMainWindow, public SessionView {
  Q_OBJECT
 public:
  // The open main window; constructs and shows one when none is open.
  static MainWindow& Instance();
  static bool Exists();
  ~MainWindow() override;

  // Controls.
  QLabel* VersionLabel() const { return c_.VersionLabel; }
  TabPanel* MainPanel() const { return c_.MainPanel; }
  CustomListBox* SessionTable() const { return c_.SessionTable; }
  charts::Figure* SegmentChart() const { return c_.SegmentChart; }
  charts::Figure* SessionChart() const { return c_.SessionChart; }
  QComboBox* GCSPopup() const { return c_.GCSPopup; }
  QComboBox* CCMPopup() const { return c_.CCMPopup; }
  QLabel* CCMLabel() const { return c_.CCMLabel; }
  QLabel* GCSLabel() const { return c_.GCSLabel; }
  QLabel* SessTimeLabel() const { return c_.SessTimeLabel; }
  QComboBox* OSNVerPopup() const { return c_.OSNVerPopup; }
  QLabel* OSNVerLabel() const { return c_.OSNVerLabel; }
  TimeControl* SessTime() const { return c_.SessTime; }
  QPushButton* SplitButton() const { return c_.SplitButton; }
  QPushButton* AddButton() const { return c_.AddButton; }
  QPushButton* ClearButton() const { return c_.ClearButton; }
  // The device watch's timer: a pass of the watch every 100 ms while the window is open.
  QTimer* CheckForOrivenTimer() const;
  UpDownArrows* TextSizeUpDown() const { return c_.TextSizeUpDown; }
  QLabel* TextSizeLabel() const { return c_.TextSizeLabel; }
  DesignedArea* ContentArea() const { return c_.Content; }

  // Menu items by name.
  static QAction* MenuItem(const QString& name);

  // The modified flag; every assignment retitles the window and refreshes it.
  bool ContentsChanged() const { return contentsChanged_; }

  // Refresh and enabling. Update runs on every change of the session (the
  // modified flag's event) and brings the chart on screen along.
  void Update();
  void Initialize() override;
  void EnableItems();
  void UpdateChart();
  // Whether the current session can be edited; one whose segments cannot be laid
  // out is shown for viewing only.
  bool SessionEditable() const;

  // The one way in for every command of the window: each menu item (and so its
  // shortcut), button and pop-up, the session-length step, the table's own edits
  // (a cell opened or committed, rows dropped), the close request, a file opened
  // from the desktop or the device browser, and the repair of a damaged file's save
  // and quit. Before the command runs, the way in closes the detail window, which
  // commits its row, and meets a value typed in the cell editor as the command's
  // entry says.
  enum class TypedValue {
    Commit,  // written as a click on another cell writes it, before the command
    Cancel,  // dropped: the command moves or replaces the rows under the editor
    Leave,   // left in the open editor; the command itself decides
    // dropped, and the detail window closed without writing its row: the command
    // writes the session as it is (the repair of a damaged file)
    Discard,
  };
  // The commands, named here once, so that the compiler checks every use; the
  // way in has one entry for each, in this order.
  enum class Cmd {
    FileNew, FileOpen, FileSave, FileQuit,
    CheckNeedSave,  // the unsaved-changes question
    EditPaste, SessTime,
    EditUndo, EditAdd, AddButton, EditClear, ClearButton, SplitButton,
    OSNVerPopup, CCMPopup, GCSPopup,
    SessionTable, ToolsBrowser, ToolsUpdate,
    Repair,  // the repair of a damaged file, before it changes anything (RepairHooks)
    Count
  };
  struct Command {
    Cmd id;
    const char* name;  // the menu item or control that runs it (its object name)
    TypedValue typed;
    // The command itself; null where its caller carries it out after the way in.
    void (*run)(MainWindow&);
  };
  static std::span<const Command> Commands();
  // Runs the command through the way in.
  void Run(Cmd command);
  // The repair of a damaged file (osnSessionRepair) passes the way in before it
  // changes anything (Settle), then reaches the window's save; each reaches the
  // window through its accessor when the repair runs. Quit ends the event loop with
  // its code, without asking about unsaved changes again.
  static osnSessionRepair::Hooks RepairHooks();

  // File commands.
  // The unsaved-changes question, reached through the way in: the detail window
  // and a value typed in the cell editor are committed first, so the question sees
  // them. Asked by the close request, New, Open and a file opened from the desktop
  // or the device browser; true when the action that asks must not go on (the user
  // cancelled, or cancelled the save that was asked for).
  bool CheckNeedSave();
  // Saves the session that is current once the save dialog is answered, and marks
  // that session saved: a session that replaces it while the message that names
  // the file is up stays modified.
  bool Save();
  bool FileNew_Action();
  bool FileOpen_Action();
  bool FileSave_Action();
  bool ToolsUpdate_Action();
  bool ToolsBrowser_Action();
  bool EditPaste_Action();
  bool EditClear_Action();
  bool EditUndo_Action();
  bool EditAdd_Action();
  bool FileQuit_Action();

  // Segment edits: removes the selected rows; appends a copy of the last row.
  void ClearRows();
  void AddRows();
  // Closes the segment detail window, when one is open, committing what the user
  // changed in it under the header it was loaded with. The way in runs it before
  // every command, so the window's edits land in the segment they were made for
  // before the command changes anything, whenever the window hears that it lost
  // the focus.
  void CloseDetailWindow();

  // Control handlers.
  void VersionLabel_MouseEnter();
  void VersionLabel_MouseExit();
  void MainPanel_Change();
  void GCSPopup_Change();
  void CCMPopup_Change();
  void OSNVerPopup_Change();
  void SplitButton_Action();
  void AddButton_Action();
  void ClearButton_Action();
  void TextSizeUpDown_Down();
  void TextSizeUpDown_Up();

  // SessionView.
  void CancelEditing() override;
  void FillTable(const osnSession& session) override;
  void SetContentsChanged(bool modified) override;
  int RowCount() const override;
  QString CellText(int row, int column) const override;
  void SetCellText(int row, int column, const QString& text) override;
  RowSource SourceOfRow(int row, const SessionPtr& s) const override;
  void NoteRebuilt(const SessionPtr& s) override;
  void ShowStoredTexts() override;
  void FollowDecimalPoint() override;
  int ColumnOfField(int field) const override;
  void InsertRow(int row, int like) override;
  int FieldOfColumn(int column) const override;
  int TypeOfColumn(int column) const override;
  void ClearSelectedCells() override;
  void SetShowDiffs(bool on) override;
  int HeaderChoiceIndex(HeaderChoice which) const override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  // A key that is the shortcut of a menu item with a command goes to that command
  // wherever the focus stands in the window, not to a text field's own editing.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  MainWindow();
  void Layout();
  void CreateControls();
  void _CreateControls0();
  void AddMenuHandlers();
  // The way in's part before the command: the detail window closed, the typed
  // value met as asked.
  void Settle(TypedValue typed);
  bool AskToSaveChanges();
  void Event_Open();
  void Event_ContentsChanged();
  bool Event_CancelClose();
  void Event_Close();
  // Redraws the chart whose tab is shown when it was drawn from another session.
  void ChartOnScreenFollowsSession();

  struct Controls {
    DesignedArea* Content = nullptr;
    QLabel* VersionLabel = nullptr;
    TabPanel* MainPanel = nullptr;
    CustomListBox* SessionTable = nullptr;
    charts::Figure* SegmentChart = nullptr;
    charts::Figure* SessionChart = nullptr;
    QComboBox* GCSPopup = nullptr;
    QComboBox* CCMPopup = nullptr;
    QLabel* CCMLabel = nullptr;
    QLabel* GCSLabel = nullptr;
    QLabel* SessTimeLabel = nullptr;
    QComboBox* OSNVerPopup = nullptr;
    QLabel* OSNVerLabel = nullptr;
    TimeControl* SessTime = nullptr;
    QPushButton* SplitButton = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* ClearButton = nullptr;
    DeviceWatch* CheckForOrivenThread = nullptr;  // the device watch, with its timer
    UpDownArrows* TextSizeUpDown = nullptr;
    QLabel* TextSizeLabel = nullptr;
  } c_;
  bool contentsChanged_ = false;
  // The sessions the two charts were last drawn from.
  std::weak_ptr<osnSession> segmentChartOf_, sessionChartOf_;
  static QPointer<MainWindow> instance_;
};
