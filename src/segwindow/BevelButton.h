#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

// A push button with a small bevel, a caption and an icon. With IconAlign 1 the
// icon fills the button inside its bevel and the caption stands on it.
class BevelButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit BevelButton(QWidget* parent = nullptr);

  QPixmap Icon() const { return icon_; }
  void SetIcon(const QPixmap& icon);
  int IconAlign() const { return iconAlign_; }
  void SetIconAlign(int align);
  QColor TextColor() const { return textColor_; }
  void SetTextColor(QColor c);

  QSize sizeHint() const override { return {20, 20}; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QPixmap icon_;
  int iconAlign_ = 0;
  QColor textColor_ = Qt::black;
};
