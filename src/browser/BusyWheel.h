#pragma once

#include <QTimer>
#include <QWidget>

// A small spinning wheel that shows work under way; it turns while visible.
class BusyWheel : public QWidget {
  Q_OBJECT
 public:
  explicit BusyWheel(QWidget* parent = nullptr);
  int Step() const { return step_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  QTimer turn_;
  int step_ = 0;
};
