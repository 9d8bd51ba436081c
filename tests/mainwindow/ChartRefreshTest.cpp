// The chart on screen follows the session: every command that changes the
// session while a chart tab is shown redraws that chart from the new session.
#include "../session/SessionBytes.h"
#include "WindowFixture.h"
#include "charts/Figure.h"
#include "charts/Graph.h"
#include "charts/Trace.h"
#include "mainwindow/SessionChartContent.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/TimeControl.h"
#include "segwindow/SegWindow.h"
#include "segwindow/SpinControl.h"
#include "widgets/UpDownArrows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {
// Three version-2 segments, colour mode 0; the first lasts 30 s, so the first
// rebuild (any edit) moves the session chart's first point to 0 minutes.
QByteArray ThreeSegments() {
  QByteArray img = Words({3, 7, 90, 2, 0, 0});
  for (unsigned i = 0; i < 3; ++i)
    img += Words({3000, 500 + 100 * i, 20000, 21000, 0x8000, 0x8080, 0x4080, 0x0102, 0x0180, 0x4040, 0x0380, 0x2010});
  return img;
}

constexpr int kSegmentChartTab = 1, kSessionChartTab = 2;

class ChartRefresh : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // What the chart of tab shows: its trace's points, x then y.
  static std::vector<double> Shown(const charts::Figure& chart) {
    if (chart.GraphCount() < 1 || chart.GraphAt(0).Traces().empty()) return {};
    const charts::Trace& t = *chart.GraphAt(0).Traces().front();
    std::vector<double> points = t.x;
    points.insert(points.end(), t.y.begin(), t.y.end());
    return points;
  }
  // What it would show of the current session.
  static std::vector<double> Expected(int tab) {
    const SessionChartData d = BuildSessionChartData(*Globals::CurSession);
    std::vector<double> points = tab == kSegmentChartTab ? d.SegmentNumbers : d.ElapsedMinutes;
    points.insert(points.end(), d.Beat.begin(), d.Beat.end());
    return points;
  }
  charts::Figure& Chart(int tab) { return tab == kSegmentChartTab ? *window->SegmentChart() : *window->SessionChart(); }
  void Select(int row) {
    table().SetListIndex(-1);
    table().SetSelected(row, true);
  }
  static void Choose(QComboBox* popup, int index) {
    popup->setCurrentIndex(index);
    emit popup->activated(index);
  }
};
}  // namespace

TEST_F(ChartRefresh, TheChartOnScreenIsRedrawnAfterEveryChangeOfTheSession) {
  const std::vector<int> both = {kSegmentChartTab, kSessionChartTab}, session = {kSessionChartTab};
  const struct Case {
    const char* name;
    std::function<void()> before;   // on the table's tab
    std::function<void()> command;  // with the chart's tab shown
    std::vector<int> tabs;          // the charts whose picture the command changes
  } cases[] = {
      {"+", [] {}, [this] { QTest::mouseClick(window->AddButton(), Qt::LeftButton); }, both},
      {"-", [this] { Select(1); }, [this] { QTest::mouseClick(window->ClearButton(), Qt::LeftButton); }, both},
      {"SPLIT", [this] { Select(2); }, [this] { QTest::mouseClick(window->SplitButton(), Qt::LeftButton); }, both},
      {"Undo", [this] { QTest::mouseClick(window->AddButton(), Qt::LeftButton); },
       [] { MainWindow::MenuItem("EditUndo")->trigger(); }, both},
      {"Paste",
       [this] {
         QGuiApplication::clipboard()->setText("1\t45.00\t9.50\t200.00");
         Select(1);
       },
       [] { MainWindow::MenuItem("EditPaste")->trigger(); }, both},
      // The header pop-ups and the length change no beat: they move the times.
      {"colour mode pop-up", [] {}, [this] { Choose(window->CCMPopup(), 2); }, session},
      {"version pop-up", [] {}, [this] { Choose(window->OSNVerPopup(), 0); }, session},
      {"session length up a minute",
       [this] { QTest::mouseClick(window->SessTime()->MinText(), Qt::LeftButton, {}, QPoint(8, 8)); },
       [this] {
         UpDownArrows* arrows = window->SessTime()->TimeUpDown();
         QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, 4));
       },
       session},
      {"detail window closed with a beat typed in it",
       [this] {
         SegWindow::OpenOnRow(2, *window);
         SegWindow::Instance().SpinBeat()->SpinText()->setText("12.00");
       },
       [] { SegWindow::CloseIfOpen(); }, both},
  };
  for (const Case& c : cases) {
    for (const int tab : c.tabs) {
      SCOPED_TRACE(std::string(c.name) + (tab == kSegmentChartTab ? " on the segment chart" : " on the session chart"));
      window->MainPanel()->SetValue(0);
      Open(WriteFile("s.osn", ThreeSegments()));
      c.before();
      window->MainPanel()->SetValue(tab);
      const std::vector<double> shownBefore = Shown(Chart(tab));
      ASSERT_EQ(shownBefore, Expected(tab));
      c.command();
      QApplication::processEvents();
      ASSERT_NE(Expected(tab), shownBefore) << "the command changes the chart's picture";
      EXPECT_EQ(Shown(Chart(tab)), Expected(tab));
      // The other chart is drawn when its tab is chosen.
      const int other = tab == kSegmentChartTab ? kSessionChartTab : kSegmentChartTab;
      window->MainPanel()->SetValue(other);
      EXPECT_EQ(Shown(Chart(other)), Expected(other));
    }
  }
}
