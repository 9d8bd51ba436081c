#pragma once

#include <QWidget>

class QTabBar;
class QStackedWidget;

// Tabs over pages; the pages fill the panel below a 38-pixel tab row.
class TabPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTabRowHeight = 38;
  explicit TabPanel(QWidget* parent = nullptr);

  void SetTabDefinition(const QStringList& captions);
  QWidget* Page(int index) const;
  int PageCount() const;
  int Value() const;
  void SetValue(int index);
  QTabBar* Tabs() const { return tabs_; }

 signals:
  void Change();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QTabBar* tabs_;
  QStackedWidget* pages_;
};
