#pragma once

#include "updater/core/Services.h"
#include "updater/core/Volumes.h"
#include "updater/core/Wizard.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace Flashwell {

// What the window works with; a part left null is the real one.
struct Window1Parts {
  VolumeFiles* Volumes = nullptr;
  Copier* Copy = nullptr;
  Ejector* Eject = nullptr;
  Dialogs* Ask = nullptr;
  Keyboard* Keys = nullptr;
  Resources* Resource = nullptr;
  std::function<void(int exitCode)> Quit;  // default: close the window and end with exitCode
};

// Flashwell's only window: the six-page update wizard, built from the layout table.
class Window1 : public QWidget, private WizardView {
  Q_OBJECT
 public:
  explicit Window1(Window1Parts parts = {});
  ~Window1() override;

  // The program's window, created on the first call; nullptr after it was closed.
  static Window1* Instance();

  QStackedWidget* PagePanel1() const;
  QLabel* Label0() const { return Text("Label0"); }
  QLabel* Label1() const { return Text("Label1"); }
  QLabel* Label2c() const { return Text("Label2c"); }
  QLabel* Header0() const { return Text("Header0"); }
  QLabel* Header1() const { return Text("Header1"); }
  QLabel* Header2() const { return Text("Header2"); }
  QLabel* Label2a() const { return Text("Label2a"); }
  QLabel* Label2b() const { return Text("Label2b"); }
  QLabel* Label5() const { return Text("Label5"); }
  QLabel* Header5() const { return Text("Header5"); }
  QLabel* Label3() const { return Text("Label3"); }
  QProgressBar* ProgressBar1() const;
  QLabel* Header3() const { return Text("Header3"); }
  QLabel* Label4() const { return Text("Label4"); }
  QProgressBar* ProgressBar2() const;
  QLabel* Header4() const { return Text("Header4"); }
  QPushButton* PushButton1() const;
  QTimer* Timer1() const { return timer_; }
  // A control by its designed name; nullptr for an unknown name (or the timer).
  QWidget* Control(const QString& name) const { return controls_.value(name); }

  // Shows the window in front of the others, as a later start of Flashwell asks.
  void ToFront();

  void PushButton1_Action();
  void Timer1_Action();
  void Event_Open();

  const Wizard& Steps() const { return *wizard_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Closing keeps the window while a copy or an eject runs (the wizard says why).
  void closeEvent(QCloseEvent* event) override;

 private:
  void Layout();
  void _CreateControls0();
  QLabel* Text(const char* name) const;

  void ShowPage(int page) override;
  void SetText(const std::string& control, const std::string& text) override;
  void SetProgressVisible(const std::string& bar, bool visible) override;
  void SetWaitCursor(bool wait) override;
  void SetButtonEnabled(bool enabled) override;
  void SetButtonCaption(const std::string& caption) override;
  void StopTimer() override;
  void Quit(int exitCode) override;

  std::vector<std::shared_ptr<void>> owned_;  // the real parts this window made
  Window1Parts parts_;
  QHash<QString, QWidget*> controls_;
  QTimer* timer_ = nullptr;
  bool waiting_ = false;
  std::unique_ptr<Wizard> wizard_;
};

}  // namespace Flashwell
