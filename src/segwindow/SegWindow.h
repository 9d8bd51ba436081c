#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class BevelButton;
class CustomListBox;
class Navigator;
class PopUpControl;
class QGroupBox;
class QLabel;
class SpinControl;
class osnSession;

// The segment detail window: one segment of the current session, field by field,
// the segment being the row its navigator stands on. It reads values from the
// current session and writes edits only into the session table's cells of that
// row, then rebuilds the session from the table, so its edits share the table's
// highlighting and undo. It commits whenever it closes (unless it is discarded),
// and closes once the keys go to another window, unless its colour picker is open.
// A commit writes only the controls the user changed since the load, and only while
// the row still holds the segment of the session the window loaded.
class SegWindow : public QWidget {
  Q_OBJECT
 public:
  // The open detail window, or a new one, built hidden and loaded with row 0.
  // A closed window is never handed out.
  static SegWindow& Instance();
  // The open detail window; null when there is none. Never builds one.
  static SegWindow* Existing();
  // Closes the open detail window, committing its row; builds none.
  static void CloseIfOpen();
  // Closes the open detail window without writing anything of it; builds none.
  static void DiscardIfOpen();
  // The session table that new detail windows walk and write their edits into;
  // they commit them to the view the table was made with.
  static void BindSessionTable(CustomListBox* table);
  // The session table's double-click: the window on row (ignored when it lies
  // outside the table), just below mainWindow, inside the screen, shown in front.
  static void OpenOnRow(int row, const QWidget& mainWindow);

  // Builds the window and its controls from their designed values, hidden. Only
  // the accessor makes the window that the program uses; it then opens it.
  explicit SegWindow(QWidget* parent = nullptr);
  ~SegWindow() override;
  // The controls' own Open events in creation order, then the window's; once.
  void Open();

  // Controls, found by their designed names.
  QGroupBox* GroupBox1() const;
  SpinControl* SpinSegTime() const;
  SpinControl* SpinBeat() const;
  QGroupBox* SoundGroup() const;
  QLabel* LblSWave() const;
  QLabel* LblSModWave() const;
  SpinControl* SpinSPW() const;
  SpinControl* SpinSModPW() const;
  PopUpControl* PopupSWave() const;
  PopUpControl* PopupSModWave() const;
  SpinControl* SpinVolume() const;
  SpinControl* SpinDepthS() const;
  SpinControl* SpinPhaseS() const;
  SpinControl* SpinPitchR() const;
  SpinControl* SpinPitchL() const;
  Navigator* SegNavigator() const;
  QGroupBox* LightGroup() const;
  QLabel* LblLModWave() const;
  QLabel* LblCS() const;
  SpinControl* SpinPhaseL() const;
  SpinControl* SpinDepthL() const;
  SpinControl* SpinBright() const;
  PopUpControl* PopupLModWave() const;
  PopUpControl* PopupCS() const;
  SpinControl* SpinRed() const;
  SpinControl* SpinGreen() const;
  SpinControl* SpinBlue() const;
  BevelButton* ChooseColorButton() const;
  SpinControl* SpinLModPW() const;
  // Any control by its designed name; null for a name the window does not have.
  QWidget* Control(const QString& name) const { return controls_.value(name); }

  // Handlers of the controls' events.
  void PopupSWave_Change(PopUpControl* list);
  void PopupSModWave_Change(PopUpControl* list);
  void SegNavigator_Change(Navigator* navigator);
  void SegNavigator_Update(Navigator* navigator);
  void PopupLModWave_Change(PopUpControl* list);
  void SpinRed_Change(SpinControl* spin);
  void SpinGreen_Change(SpinControl* spin);
  void SpinBlue_Change(SpinControl* spin);
  void ChooseColorButton_Action(BevelButton* button);

  // Handlers of the window's own events.
  void Event_Open();
  void Event_Deactivate();
  void Event_Close();
  // Writes the values of the controls the user changed since the load into the
  // table's cells of the navigator's row and rebuilds the session, when any of
  // them differs from its cell. A control that was not loaded (its field had no
  // shown column) writes nothing; nor does the window when the row no longer
  // holds the segment of the current session that it loaded.
  void UpdateSession();

  // The colour of the red, green and blue spins: each percentage times 2.55,
  // cut to a whole number and held to 0..255.
  QColor SpinColour() const;

  // The spin and list controls, in the order they opened.
  QList<QPointer<QWidget>> Ctrls;
  bool ColorPickerOpen() const { return colorPickerOpen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
  void SetTabOrder();
  template <class T>
  T* Find(const char* name) const;
  // The screen column that shows field with a width above zero; -1 when none.
  int ShownColumn(int field) const;
  bool RowInTable(int row) const;
  // Closes the window once the keys go to another window, of the program or of
  // another program: the application's active window, or, where the desktop sends
  // the keys to whatever window the pointer is in, that window. The one place that
  // decides it.
  void FollowTheKeys();
  // Whether row still holds the segment the window loaded, of the current session.
  bool HoldsLoadedSegment(int row) const;
  // A control's value as the load and the commit compare it: a spin's number (so
  // that a text in another number format is the same value), a list's row.
  static qint64 ValueOf(const QWidget* control);
  void RedrawSwatch();

  QHash<QString, QWidget*> controls_;
  bool colorPickerOpen_ = false;
  bool opened_ = false;
  bool closed_ = false;
  bool discarded_ = false;  // closed without its commit
  // The keys went to this window (or a dialog of its own) since it was shown.
  bool hadTheKeys_ = false;
  // What the last load read: the session, the row, the segment of the session that
  // the row carried, and the value of each control it loaded.
  std::weak_ptr<osnSession> loadedSession_;
  int loadedRow_ = -1;
  qint64 loadedSegment_ = -1;
  QHash<const QWidget*, qint64> loadedValues_;
};
