#pragma once

#include <QRect>
#include <QWidget>
#include <vector>

// Edges a control keeps its designed distance from when the area is resized.
enum Lock { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8, LockAll = 15 };

// A content area whose controls sit at designed places in a designed size and
// follow the edges they are locked to when the area is resized.
class DesignedArea : public QWidget {
  Q_OBJECT
 public:
  DesignedArea(QSize designedSize, QWidget* parent = nullptr);

  // Places w at rect (in the designed size, relative to container's own designed
  // origin) and keeps it there under the locks.
  void Place(QWidget* w, QRect designed, int locks, QWidget* container = nullptr, QPoint containerOrigin = {});
  void Relayout();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct Placed {
    QWidget* widget;
    QRect designed;
    int locks;
    QPoint origin;
  };
  QSize designedSize_;
  std::vector<Placed> placed_;
};
