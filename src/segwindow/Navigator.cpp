/*
 * Builds a fixed-size bar of four bevel buttons around a read-only field, and moves a row index
 * within an attached list. The buttons start disabled. Each click runs a virtual action that works
 * out a target row and passes it to SetRow. SetRow checks the bounds, emits Update so the owner
 * can commit the row it leaves, enables the buttons by position, shows the zero-padded row number,
 * emits Change and selects the row in the list. The list is held through a QPointer, so a list
 * deleted during Update reads as null afterwards.
 */
#include "segwindow/Navigator.h"

#include "grid/CustomListBox.h"
#include "platform/Resources.h"
#include "segwindow/BevelButton.h"

#include <QLineEdit>

namespace {
struct IconCache {
  bool asked = false;
  QPixmap picture;
};

QPixmap CachedIcon(IconCache& cache, const char* name) {
  // A picture that has loaded is returned from then on; on the first call, or while the picture is
  // still null, the resource is looked up again, so one that is missing at first is retried at
  // every call.
  if (cache.asked && !cache.picture.isNull()) return cache.picture;
  cache.asked = true;
  const QString path = Platform::ResourcePath(QString(name) + ".png");
  cache.picture = path.isEmpty() ? QPixmap() : QPixmap(path);
  return cache.picture;
}
}  // namespace

QPixmap Navigator::FirstIcon() {
  static IconCache cache;
  return CachedIcon(cache, "FirstIcon");
}
QPixmap Navigator::PrevIcon() {
  static IconCache cache;
  return CachedIcon(cache, "PrevIcon");
}
QPixmap Navigator::NextIcon() {
  static IconCache cache;
  return CachedIcon(cache, "NextIcon");
}
QPixmap Navigator::LastIcon() {
  static IconCache cache;
  return CachedIcon(cache, "LastIcon");
}

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
  resize(178, 24);
  navText_ = new QLineEdit("Segment #", this);
  navText_->setObjectName("NavText");
  navText_->setReadOnly(true);
  navText_->setGeometry(38, 0, 102, 24);
  first_ = MakeButton("FirstButton", FirstIcon(), {0, 0, 20, 24}, &Navigator::FirstButton_Action);
  next_ = MakeButton("NextButton", NextIcon(), {139, 0, 20, 24}, &Navigator::NextButton_Action);
  prev_ = MakeButton("PrevButton", PrevIcon(), {19, 0, 20, 24}, &Navigator::PrevButton_Action);
  last_ = MakeButton("LastButton", LastIcon(), {158, 0, 20, 24}, &Navigator::LastButton_Action);
  setTabOrder(first_, prev_);
  setTabOrder(prev_, navText_);
  setTabOrder(navText_, next_);
  setTabOrder(next_, last_);
}

BevelButton* Navigator::MakeButton(const char* name, QPixmap icon, QRect r, void (Navigator::*action)()) {
  auto* b = new BevelButton(this);
  b->setObjectName(name);
  b->SetIcon(icon);
  b->setGeometry(r);
  b->setEnabled(false);
  connect(b, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
  return b;
}

void Navigator::SetList(CustomListBox* list) {
  mList = list;
  emit Change();
}

void Navigator::SetRow(int row) {
  if (!mList) return;
  // With 10 rows, row -1 and row 10 stop here, so Prev on row 0 and Next on the last row do
  // nothing at all, not even Update.
  if (row < 0 || row >= mList->ListCount()) return;
  emit Update();
  // The owner's commit may have closed the window or dropped the list.
  if (!mList) return;
  mRow = row;
  const int last = mList->ListCount() - 1;
  next_->setEnabled(row < last);
  last_->setEnabled(row < last);
  first_->setEnabled(row > 0);
  prev_->setEnabled(row > 0);
  // Row 7 shows as "Segment # 007"; row 1234 keeps all four digits.
  ShowText("Segment # " + QString::number(row).rightJustified(3, u'0'));
  emit Change();
  if (mList) mList->SetListIndex(row);
}

void Navigator::ShowText(const QString& text) {
  // Long row numbers get a smaller font rather than losing digits.
  QFont f = font();
  const int room = navText_->width() - 8;
  while (QFontMetrics(f).horizontalAdvance(text) > room && f.pointSizeF() > 6) f.setPointSizeF(f.pointSizeF() - 0.5);
  navText_->setFont(f);
  navText_->setText(text);
  navText_->setCursorPosition(0);
}

void Navigator::FirstButton_Action() { SetRow(0); }
void Navigator::PrevButton_Action() { SetRow(mRow - 1); }
void Navigator::NextButton_Action() { SetRow(mRow + 1); }
void Navigator::LastButton_Action() {
  if (mList) SetRow(mList->ListCount() - 1);
}
