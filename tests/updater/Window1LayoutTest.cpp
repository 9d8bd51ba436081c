/*
 * Builds Window1 over fake services and checks it against the design that Window1Layout returns: a
 * fixed window size and title, then, for each control in the design except timers, its place
 * within the window, its page and, for labels, text, colour, wrapping, centring and font size. The
 * checks after the loop cover what the design list does not, such as the page count, the two
 * header colours, the hidden busy bars, the default Next> button and the repeating one-second
 * timer.
 */
#include "updater/Window1.h"
#include "updater/core/Layout.h"

#include "updater/core/FakeServices.h"
#include "updater/core/FakeVolumes.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Flashwell;

namespace {
// The page on which a widget shows: the index of the panel page that holds it.
int PageOf(Window1& w, QWidget* widget) {
  // Climbs the parents until one sits directly in the panel; that one is the page. A widget
  // outside the panel, like the Next> button whose parent is the window, ends the climb at the top
  // and gives -1.
  for (QWidget* p = widget; p; p = p->parentWidget())
    if (p->parentWidget() == w.PagePanel1()) return w.PagePanel1()->indexOf(p);
  return -1;
}
}  // namespace

TEST(Window1Layout, EveryControlAsDesigned) {
  FakeVolumes volumes;
  FakeStep step;
  FakeAsk ask;
  FakeKeys keys;
  FakeResources resources;
  Window1 w({&volumes, &step, &step, &ask, &keys, &resources, {}});
  EXPECT_EQ(w.size(), QSize(374, 218));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_EQ(w.windowTitle(), "Ondravel Firmware Updater v1.5.0");

  // The labels' text is compared with the design's, so both must use this same line break.
  const WindowDesign design = Window1Layout("\n");
  for (const ControlDesign& c : design.Controls) {
    SCOPED_TRACE(c.Name);
    // Timers are not widgets and have no place or page; Timer1 is checked after the loop.
    if (c.Kind == ControlKind::Timer) continue;
    QWidget* widget = w.Control(QString::fromStdString(c.Name));
    ASSERT_NE(widget, nullptr);
    // mapTo gives the place in window coordinates, so controls nested inside labels are compared
    // with the design's window-relative place.
    EXPECT_EQ(QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size()), QRect(c.Left, c.Top, c.Width, c.Height));
    EXPECT_EQ(PageOf(w, widget), c.Page);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(label->text().toStdString(), c.Text);
      const QColor color = label->palette().color(QPalette::WindowText);
      EXPECT_EQ(color, QColor(c.TextColor.Red, c.TextColor.Green, c.TextColor.Blue));
      EXPECT_EQ(label->wordWrap(), c.Multiline);
      EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
      // A TextSize of zero leaves the font unchecked.
      if (c.TextSize) {
        EXPECT_EQ(label->font().pointSize(), c.TextSize);
      }
    }
  }
  EXPECT_EQ(w.PagePanel1()->count(), 6);
  EXPECT_EQ(w.PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(w.Header1()->palette().color(QPalette::WindowText), QColor(0, 159, 0));
  EXPECT_EQ(w.Header5()->palette().color(QPalette::WindowText), QColor(17, 0, 1));
  for (QProgressBar* bar : {w.ProgressBar1(), w.ProgressBar2()}) {
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);  // activity without an amount
  }
  // Each bar lives inside its label, so it shows on that label's page.
  EXPECT_EQ(w.ProgressBar1()->parentWidget(), w.Label3());
  EXPECT_EQ(w.ProgressBar2()->parentWidget(), w.Label4());
  EXPECT_EQ(w.PushButton1()->text(), "Next>");
  EXPECT_TRUE(w.PushButton1()->isDefault());
  EXPECT_EQ(w.PushButton1()->parentWidget(), &w);
  EXPECT_TRUE(w.Timer1()->isActive());
  EXPECT_EQ(w.Timer1()->interval(), 1000);
  EXPECT_FALSE(w.Timer1()->isSingleShot());
}
