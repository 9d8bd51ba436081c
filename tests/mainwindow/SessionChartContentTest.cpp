/*
 * Tests that session segments are turned into two charts. `BuildSessionChartData` turns a
 * session's segments into segment numbers, elapsed minutes and beats. `UpdateSessionCharts` fills
 * a segment figure and a session figure from that data, while `FillSegmentChart` and
 * `FillSessionChart` each fill one figure alone. A session with no segments empties and hides both
 * figures, and a null session leaves them as they were. A segment cut short by the end of the
 * image reads what is there and calls the repair handler that `osnSession` holds.
 */
#include "charts/Figure.h"
#include "QtApp.h"
#include "charts/Trace.h"
#include "mainwindow/SessionChartContent.h"
#include "session/SessionBytes.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using charts::Figure;
using charts::Graph;

namespace {

// Version 1, three segments: times 0, 600, 1200 hundredths; beats 4, 12, 8 Hz.
SessionPtr ThreeSegments() {
  // Header words give the count 3 and version 1; each version-1 segment is seven words whose first
  // two are its time and its beat in hundredths.
  return std::make_shared<osnSession>(Words({3, 7, 18, 1, 0, 0,         //
                                             0, 400, 0, 0, 0, 0, 0,     //
                                             600, 1200, 0, 0, 0, 0, 0,  //
                                             1200, 800, 0, 0, 0, 0, 0}));
}

// Both figures start at the same size, so the grabbed images have a known size.
struct ChartsFixture : ::testing::Test {
  void SetUp() override {
    for (Figure* f : {&segment, &session}) f->resize(1288, 279);
  }
  // Members are built in declaration order, so the application exists before the tab and figures
  // are made.
  QApplication& app = TestApp();
  QWidget tab;  // the figures live on a tab, never as windows of their own
  // The tab owns both figures and deletes them with itself, so the fixture holds only references.
  Figure& segment = *new Figure(&tab);
  Figure& session = *new Figure(&tab);
};

}  // namespace

TEST_F(ChartsFixture, DataFromTheSegments) {
  // Elapsed minutes add up each segment's time, its own included: (0 + 600) / 6000 = 0.1 and (0 +
  // 600 + 1200) / 6000 = 0.3.
  const SessionChartData d = BuildSessionChartData(*ThreeSegments());
  EXPECT_EQ(d.SegmentNumbers, (std::vector<double>{0, 1, 2}));
  ASSERT_EQ(d.ElapsedMinutes.size(), 3u);
  EXPECT_DOUBLE_EQ(d.ElapsedMinutes[0], 0);
  EXPECT_DOUBLE_EQ(d.ElapsedMinutes[1], 0.1);
  EXPECT_DOUBLE_EQ(d.ElapsedMinutes[2], 0.3);
  EXPECT_EQ(d.Beat, (std::vector<double>{4, 12, 8}));
}

TEST_F(ChartsFixture, BothChartsFilled) {
  UpdateSessionCharts(segment, session, ThreeSegments());

  ASSERT_EQ(segment.GraphCount(), 1);
  const Graph& sg = segment.GraphAt(0);
  EXPECT_EQ(sg.Title, "Segment Chart");
  EXPECT_EQ(sg.XLabel, "Segment #");
  EXPECT_EQ(sg.YLabel, "Beat (Hz)");
  EXPECT_EQ(sg.GetLimits(), (std::array<double, 4>{0, 2, 0, 20}));  // beats up to 12 round to 20
  EXPECT_EQ(sg.XTick(), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(sg.XTickLabel, (std::vector<QString>{"0", "1", "2"}));
  EXPECT_EQ(sg.YTick().back(), 20);
  const charts::Trace& st = sg.TraceAt(0);
  EXPECT_EQ(st.LineStyle, charts::LineNone);
  EXPECT_EQ(st.MarkerStyle, charts::MarkerDiamond);
  EXPECT_EQ(st.LineWidth, 2);
  EXPECT_EQ(st.LineColor, 0xFF0000u);
  EXPECT_FALSE(segment.isHidden());

  ASSERT_EQ(session.GraphCount(), 1);
  const Graph& tg = session.GraphAt(0);
  EXPECT_EQ(tg.Title, "Session Chart");
  EXPECT_EQ(tg.XLabel, "Time (Min)");
  EXPECT_EQ(tg.YLabel, "Beat (Hz)");
  const auto limits = tg.GetLimits();
  EXPECT_DOUBLE_EQ(limits[0], 0);
  // The right limit is the last elapsed minute, 0.3, rounded up to a multiple of 10.
  EXPECT_DOUBLE_EQ(limits[1], 10);  // ceiling(0.3 / 10) x 10
  EXPECT_DOUBLE_EQ(limits[2], 0);
  EXPECT_DOUBLE_EQ(limits[3], 20);
  EXPECT_EQ(tg.XTick().size(), 11u);  // placed from the limits
  EXPECT_EQ(tg.TraceAt(0).LineStyle, charts::LineSolid);
  EXPECT_EQ(tg.TraceAt(0).MarkerStyle, charts::MarkerCircle);
  EXPECT_FALSE(session.isHidden());

  // The grabbed charts are written to the working directory as PNG files.
  const QImage seg = segment.grab().toImage(), ses = session.grab().toImage();
  EXPECT_EQ(seg.size(), QSize(1288, 279));
  seg.save("segment_chart.png");
  ses.save("session_chart.png");
}

TEST_F(ChartsFixture, NoSegmentsResetsAndHides) {
  UpdateSessionCharts(segment, session, ThreeSegments());
  // A header with a count of 0 and no segment words.
  UpdateSessionCharts(segment, session, std::make_shared<osnSession>(Words({0, 7, 0, 1, 0, 0})));
  for (Figure* f : {&segment, &session}) {
    EXPECT_TRUE(f->isHidden());
    ASSERT_EQ(f->GraphCount(), 1);
    EXPECT_EQ(f->GraphAt(0).TraceCount(), 0);
    EXPECT_TRUE(f->GraphAt(0).Title.isEmpty());
  }
  UpdateSessionCharts(segment, session, ThreeSegments());
  EXPECT_FALSE(segment.isHidden());
  EXPECT_FALSE(session.isHidden());
}

TEST_F(ChartsFixture, NoSessionLeavesTheFiguresAlone) {
  UpdateSessionCharts(segment, session, ThreeSegments());
  // A null session returns before touching either figure, so the first fill stays.
  UpdateSessionCharts(segment, session, nullptr);
  EXPECT_EQ(segment.GraphAt(0).TraceCount(), 1);
  EXPECT_EQ(session.GraphAt(0).Title, "Session Chart");
}

TEST_F(ChartsFixture, SingleSegmentAndEachChartAlone) {
  const SessionPtr one = std::make_shared<osnSession>(Words({1, 7, 0, 1, 0, 0, 3000, 1000, 0, 0, 0, 0, 0}));
  FillSegmentChart(segment, *one);
  // With one segment, the x range is widened to one either side of segment 0.
  EXPECT_EQ(segment.GraphAt(0).GetLimits(), (std::array<double, 4>{-1, 1, 0, 20}));
  FillSessionChart(session, *one);
  // This one segment's time of 3000 hundredths is 0.5 minutes.
  EXPECT_EQ(session.GraphAt(0).GetLimits(), (std::array<double, 4>{-0.5, 10, 0, 20}));
}

TEST_F(ChartsFixture, ASegmentCutShortReadsWhatTheImageHoldsAndAsksForTheRepair) {
  // Version 1, three segments promised; the image ends after the third one's time.
  // Its time is read, its beat lies beyond the image: 0, and the repair is asked for.
  int repairs = 0;
  // The handler counts the repair requests made while reading.
  osnSession::SetRepairHandler([&repairs] { ++repairs; });
  const SessionChartData d = BuildSessionChartData(osnSession(Words({3, 7, 18, 1, 0, 0,         //
                                                                     0, 400, 0, 0, 0, 0, 0,     //
                                                                     600, 1200, 0, 0, 0, 0, 0,  //
                                                                     1200})));
  EXPECT_DOUBLE_EQ(d.ElapsedMinutes.back(), 0.3);
  EXPECT_EQ(d.Beat, (std::vector<double>{4, 12, 0}));
  EXPECT_GE(repairs, 1);
  // A layout not known (version 3) is read as the views read it, and never repaired.
  repairs = 0;
  // Header version 3 with one segment of only two words.
  const SessionChartData unknown = BuildSessionChartData(osnSession(Words({1, 7, 0, 3, 0, 0, 500, 900})));
  EXPECT_EQ(unknown.Beat.size(), 1u);
  EXPECT_EQ(repairs, 0);
  // The handler is cleared so that later tests do not call into the dead counter.
  osnSession::SetRepairHandler({});
}
