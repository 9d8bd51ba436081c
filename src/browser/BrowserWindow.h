#pragma once

#include "widgets/DesignedArea.h"

#include <QByteArray>

class BrowserLB;
class BusyWheel;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

// The device content browser: a pop-up of the device volumes and a tree of the
// chosen volume's folders, sessions and audio tracks. One window at a time,
// reached through Instance(); it lives until it is closed.
class BrowserWindow : public DesignedArea {
  Q_OBJECT
 public:
  // The open browser window; constructs, shows and opens one when none is open.
  // During the construction and the opening it returns the window being made.
  static BrowserWindow& Instance();
  static bool Exists();
  ~BrowserWindow() override;

  // Brings the window to the front, unless it has already been closed.
  void Show();

  // Controls.
  BrowserLB* BLB() const { return c_.BLB; }
  QPushButton* OpenBtn() const { return c_.OpenBtn; }
  QPushButton* CancelBtn() const { return c_.CancelBtn; }
  QComboBox* OrivenPU() const { return c_.OrivenPU; }
  QLabel* DriveLbl() const { return c_.DriveLbl; }
  BusyWheel* ProgressWheel1() const { return c_.ProgressWheel1; }
  QTimer* UpdateTimer() const { return c_.UpdateTimer; }

  // The item of the last selected row (its row tag); empty when none has been selected.
  QByteArray SelectedFile() const { return SelectedFile_; }
  // The last index of the device-volume list when the pop-up was last filled.
  qint64 OVols() const { return OVols_; }

  // Handlers.
  void BLB_DoubleClick();
  void BLB_Change();
  bool BLB_KeyDown(const QString& key);
  void OpenBtn_Action();
  void CancelBtn_Action();
  void OrivenPU_Change();
  void UpdateTimer_Action();

  // Opens a session file as the edited session, anything else with its default
  // application; path as the file system stores it. Items that no longer exist
  // are ignored.
  void OpenFile(const QByteArray& path);
  // Shows the chosen volume as the list's root row, expanded.
  void LoadLB();
  // Refills the volume pop-up, chooses its first row and reloads the list.
  void RefreshLB();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  BrowserWindow();
  void Layout();
  void CreateControls();
  void _CreateControls0();
  void Event_Open();

  struct Controls {
    BrowserLB* BLB = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QComboBox* OrivenPU = nullptr;
    QLabel* DriveLbl = nullptr;
    BusyWheel* ProgressWheel1 = nullptr;
    QTimer* UpdateTimer = nullptr;
  } c_;
  QByteArray SelectedFile_;
  qint64 OVols_ = 0;
  bool closed_ = false;
  static BrowserWindow* instance_;
};
