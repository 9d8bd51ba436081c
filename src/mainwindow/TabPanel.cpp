/*
 * Keeps a tab bar and a stack of pages in step: choosing a tab shows the page of the same index
 * and emits Change. The tab row spans the top and the pages fill the rest.
 */
#include "mainwindow/TabPanel.h"

#include <QStackedWidget>
#include <QTabBar>

TabPanel::TabPanel(QWidget* parent) : QWidget(parent), tabs_(new QTabBar(this)), pages_(new QStackedWidget(this)) {
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    pages_->setCurrentIndex(index);
    emit Change();
  });
}

void TabPanel::SetTabDefinition(const QStringList& captions) {
  // Adding the first tab makes it current, but with signals blocked that emits no Change, so the
  // page index is set by hand after the loop.
  const QSignalBlocker block(tabs_);
  for (const QString& caption : captions) {
    tabs_->addTab(caption);
    auto* page = new QWidget(pages_);
    page->setObjectName("Page" + QString::number(pages_->count()));
    pages_->addWidget(page);
  }
  pages_->setCurrentIndex(tabs_->currentIndex());
}

QWidget* TabPanel::Page(int index) const { return pages_->widget(index); }
int TabPanel::PageCount() const { return pages_->count(); }
int TabPanel::Value() const { return tabs_->currentIndex(); }
void TabPanel::SetValue(int index) { tabs_->setCurrentIndex(index); }

void TabPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  tabs_->setGeometry(0, 0, width(), kTabRowHeight);
  pages_->setGeometry(0, kTabRowHeight, width(), std::max(0, height() - kTabRowHeight));
}
