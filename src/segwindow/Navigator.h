#pragma once

#include "grid/CustomListBox.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class BevelButton;
class QLineEdit;

// Walks the rows of a list: first, previous, next and last buttons around a
// read-only field that shows the row. Raises Update before it leaves a row and
// Change once it stands on the new one (or when its list is set).
class Navigator : public QWidget {
  Q_OBJECT
 public:
  explicit Navigator(QWidget* parent = nullptr);

  int Row() const { return mRow; }
  // Moves to row: nothing happens without a list or for a row outside it.
  void SetRow(int row);
  CustomListBox* List() const { return mList; }
  void SetList(CustomListBox* list);

  QLineEdit* NavText() const { return navText_; }
  BevelButton* FirstButton() const { return first_; }
  BevelButton* NextButton() const { return next_; }
  BevelButton* PrevButton() const { return prev_; }
  BevelButton* LastButton() const { return last_; }

  virtual void FirstButton_Action();
  virtual void NextButton_Action();
  virtual void PrevButton_Action();
  virtual void LastButton_Action();

  // The buttons' pictures from the program's resources, opened once and shared;
  // a picture that could not be opened is tried again at the next call.
  static QPixmap FirstIcon();
  static QPixmap PrevIcon();
  static QPixmap NextIcon();
  static QPixmap LastIcon();

 signals:
  void Change();
  void Update();

 private:
  void ShowText(const QString& text);
  BevelButton* MakeButton(const char* name, QPixmap icon, QRect r, void (Navigator::*action)());

  QPointer<CustomListBox> mList;
  int mRow = 0;
  QLineEdit* navText_;
  BevelButton* first_;
  BevelButton* next_;
  BevelButton* prev_;
  BevelButton* last_;
};
