#pragma once

#include "session/SessionView.h"

#include <QMainWindow>
#include <QPointer>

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

  // File commands.
  // Closes the detail window first (committing it), then asks to save unsaved
  // changes; true when the user cancelled.
  bool CheckNeedSave();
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

  // Segment edits: removes the selected rows; appends a copy of the last row.
  void ClearRows();
  void AddRows();
  // Closes the segment detail window, when one is open, committing what the user
  // changed in it under the header it was loaded with. Every command that edits,
  // undoes or replaces the session runs it first, so the window's edits land in
  // the segment they were made for before the command changes anything, whenever
  // the window hears that it lost the focus.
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

 private:
  MainWindow();
  void Layout();
  void CreateControls();
  void _CreateControls0();
  void AddMenuHandlers();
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
