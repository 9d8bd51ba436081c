/*
 * Tests for the Figure control: how Initialize builds the grid of graphs, how graphs are laid out
 * in cells, and how a mouse press, click or move is passed through trace, box, graph and figure
 * handlers. Further tests cover coordinates under a scaling factor, deselection, autoscale events,
 * redraws requested from another thread, and drawing into an image. The fixture calls TestApp
 * before each test. Layout runs DrawContent once so that graphs have their cell bounds before any
 * mouse event is sent, because hit tests use those bounds.
 */
#include "QtApp.h"
#include "charts/Figure.h"
#include "charts/RecordingSurface.h"
#include "charts/Trace.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace charts;

namespace {

// A pointer move without buttons, delivered as the window system would.
void MoveTo(QWidget& w, QPoint p) {
  // sendEvent delivers the event synchronously, so every handler has run by the time MoveTo
  // returns.
  QMouseEvent move(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &move);
}

struct FigureFixture : ::testing::Test {
  void SetUp() override { TestApp(); }
  // Lays the graphs out at the control's size, as a paint does.
  static void Layout(Figure& f) {
    // The surface takes the widget's current size, so the cells match what a real paint would
    // produce.
    RecordingSurface s(f.width(), f.height());
    f.DrawContent(s);
  }
};

// Counts calls to paintEvent and still forwards each one to Figure, so the thread test can tell
// whether a paint happened.
class CountingFigure : public Figure {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    Figure::paintEvent(e);
  }
};

}  // namespace

// Initialize(2) yields 3 graphs in a 2 x 2 grid, and Initialize(1, 2) yields 2 rows by 3 columns.
// Indexing is row-major, so (1, 0) is index 1 * 3 + 0 = 3.
TEST_F(FigureFixture, InitializeForms) {
  Figure f;
  EXPECT_EQ(f.GraphCount(), 0);
  EXPECT_EQ(f.ScalingFactor, 0);
  f.Initialize();
  EXPECT_EQ(f.GraphCount(), 1);
  EXPECT_EQ(f.Grid().lastRow, 0);
  f.Initialize(2);
  EXPECT_EQ(f.GraphCount(), 3);
  EXPECT_EQ(f.Grid().lastRow, 1);
  EXPECT_EQ(f.Grid().lastColumn, 1);
  f.Initialize(1, 2);
  EXPECT_EQ(f.GraphCount(), 6);
  EXPECT_EQ(&f.GraphAt(1, 0), &f.GraphAt(3));
  EXPECT_EQ(f.IndexOfGraph(&f.GraphAt(4)), 4);
  EXPECT_THROW(f.GraphAt(6), std::out_of_range);
  EXPECT_THROW(f.GraphAt(-1), std::out_of_range);
  f.SetBackGroundColor(0x123456);
  f.SetFrameColor(0xFF0000);
  // A negative count or a count that is too large leaves the figure with no graphs.
  for (long long bad : {-1LL, 5000LL}) {
    f.Initialize(bad);
    EXPECT_EQ(f.GraphCount(), 0);
  }
  f.Initialize(-1, 3);
  EXPECT_EQ(f.GraphCount(), 0);
  f.Initialize(100000, 100000);
  EXPECT_EQ(f.GraphCount(), 0);
  // After the rejected calls, both colours are back at their defaults and the values set above are
  // gone.
  EXPECT_EQ(f.BackGroundColor(), 0xC0C0C0u);
  EXPECT_EQ(f.FrameColor(), 0x000000u);
  Figure other;
  other.Initialize();
  // A graph that belongs to another figure is not found, and the index is -1.
  EXPECT_EQ(f.IndexOfGraph(&other.GraphAt(0)), -1);
}

TEST_F(FigureFixture, LayoutInCells) {
  Figure f;
  f.Initialize(1);  // 1 x 2
  RecordingSurface s(1288, 279);
  f.DrawContent(s);
  // The width 1288 is split over 2 columns, so the second cell starts at 644 and is 644 wide.
  EXPECT_EQ(f.GraphAt(1).Left(), 644);
  EXPECT_EQ(f.GraphAt(1).Width(), 644);
  EXPECT_EQ(f.GraphAt(1).Height(), 279);
  f.Initialize(2, 0);  // 3 x 1
  f.DrawContent(s);
  // The height 279 is split over 3 rows, so each row is 93 high and the third starts at 186.
  EXPECT_EQ(f.GraphAt(2).Top(), 186);
  EXPECT_EQ(f.GraphAt(2).Height(), 93);
  // Background, then the frame over the full bounds at the (unset, so 1) scale factor.
  EXPECT_EQ(s.ops[0].kind, DrawOp::FillRect);
  EXPECT_EQ(s.ops[0].color, 0xC0C0C0u);
  EXPECT_EQ(s.ops[1].kind, DrawOp::Rect);
  EXPECT_EQ(s.ops[1].pen, 1);
  EXPECT_TRUE(s.AntiAlias);
}

TEST_F(FigureFixture, PressWalk) {
  Figure f;
  f.resize(400, 300);
  f.Initialize();
  Graph& g = f.GraphAt(0);
  g.Plot({0, 10}, {0, 10}, "- o");
  Layout(f);
  std::vector<std::string> events;
  // -2 cannot be a point index or -1, so it shows whether the trace handler ran at all.
  long long hitIndex = -2;
  bool claimTrace = false;
  f.MouseDownTrace = [&](Graph&, Trace&, int, int, long long index, double, double) {
    events.push_back("trace");
    hitIndex = index;
    return claimTrace;
  };
  f.MouseDownBox = [&](Graph&, int, int, double, double) { events.push_back("box"); return false; };
  f.MouseDownGraph = [&](Graph&, int, int) { events.push_back("graph"); return false; };
  f.MouseDownFigure = [&](int, int) { events.push_back("figure"); };
  // The press lands on the trace's second point, so the handler receives index 1.
  const QPoint point(g.Value2PixelX(10), g.Value2PixelY(10));
  QTest::mousePress(&f, Qt::LeftButton, {}, point);
  // A handler that returns false passes the press on, and the walk goes trace, box, graph, figure.
  EXPECT_EQ(events, (std::vector<std::string>{"trace", "box", "graph", "figure"}));
  EXPECT_EQ(hitIndex, 1);
  events.clear();
  claimTrace = true;
  QTest::mousePress(&f, Qt::LeftButton, {}, point);
  // When the trace handler returns true, it claims the press and no later handler runs.
  EXPECT_EQ(events, (std::vector<std::string>{"trace"}));
  events.clear();
  QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(5, 5));  // in the graph, outside its box
  EXPECT_EQ(events, (std::vector<std::string>{"graph", "figure"}));
  events.clear();
  f.EnableMouseEvents = false;
  QTest::mousePress(&f, Qt::LeftButton, {}, point);
  EXPECT_TRUE(events.empty());
}

TEST_F(FigureFixture, ReleaseWalkAndSharedEdges) {
  Figure f;
  // Cells are 401 / 2 = 200 wide, so x = 200 is inside both cells.
  f.resize(401, 200);
  f.Initialize(1);  // two cells sharing the column x = 200
  Layout(f);
  std::vector<long long> graphs;
  f.GraphClick = [&](Graph& g, int, int) {
    graphs.push_back(f.IndexOfGraph(&g));
    return false;
  };
  int figureClicks = 0;
  f.FigureClick = [&](int, int) { ++figureClicks; };
  QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(200, 5));
  // A click on the shared edge reaches both graphs in index order, and the figure handler fires
  // once.
  EXPECT_EQ(graphs, (std::vector<long long>{0, 1}));
  EXPECT_EQ(figureClicks, 1);
  // A move over the edge reports only the first graph.
  std::vector<long long> over;
  f.MouseOverGraph = [&](Graph& g, int, int) { over.push_back(f.IndexOfGraph(&g)); };
  MoveTo(f, QPoint(200, 5));
  EXPECT_EQ(over, (std::vector<long long>{0}));
}

// Without the early stop, the press at x = 200 would also reach the second of the graphs that the
// handler just replaced.
TEST_F(FigureFixture, HandlerThatRebuildsTheFigureEndsTheWalk) {
  Figure f;
  f.resize(400, 300);
  f.Initialize(1);
  Layout(f);
  int calls = 0;
  f.MouseDownGraph = [&](Graph&, int, int) {
    ++calls;
    f.Initialize(3);
    return false;
  };
  QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(200, 5));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(f.GraphCount(), 4);
}

TEST_F(FigureFixture, MoveEventsAndScaledCoordinates) {
  Figure f;
  f.resize(400, 300);
  f.Initialize();
  Layout(f);
  QPoint at;
  std::string kind;
  f.MouseOverBox = [&](Graph&, int x, int y, double, double) { kind = "box", at = {x, y}; };
  f.MouseMove = [&](int x, int y) { kind = "figure", at = {x, y}; };
  MoveTo(f, QPoint(100, 100));
  EXPECT_EQ(kind, "box");
  EXPECT_EQ(at, QPoint(100, 100));
  // Coordinates passed to the handlers are widget coordinates multiplied by ScalingFactor.
  f.ScalingFactor = 2;  // as a paint on a high-density screen leaves it
  // This press comes before MouseDownFigure is set, so no figure handler is installed yet.
  QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(10, 20));
  f.MouseDownFigure = [&](int x, int y) { at = {x, y}; };
  QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(10, 20));
  EXPECT_EQ(at, QPoint(20, 40));
  f.ScalingFactor = 1.5f;
  QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(3, 3));
  // 3 x 1.5 = 4.5, and the handler receives 4.
  EXPECT_EQ(at, QPoint(4, 4));
  f.ScalingFactor = 2;
  // At factor 2, the point (300, 200) becomes (600, 400), which is beyond the 400 x 300 widget, so
  // only the figure-level MouseMove fires.
  MoveTo(f, QPoint(300, 200));  // (600, 400) lies in no graph
  EXPECT_EQ(kind, "figure");
}

TEST_F(FigureFixture, DoubleClickAndWheelIgnoreTheSwitch) {
  Figure f;
  f.resize(100, 100);
  // Double clicks and wheel events still reach their handlers with mouse events switched off.
  f.EnableMouseEvents = false;
  int doubles = 0, wheels = 0;
  f.DoubleClick = [&](int, int) { ++doubles; };
  f.MouseWheel = [&](int, int, int, int dy) {
    wheels += dy;
    return true;
  };
  QTest::mouseDClick(&f, Qt::LeftButton, {}, QPoint(10, 10));
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&f, &wheel);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(wheels, 120);
  // The wheel handler returned true, and the event ends up accepted.
  EXPECT_TRUE(wheel.isAccepted());
}

TEST_F(FigureFixture, DeselectAll) {
  Figure f;
  f.Initialize(1);
  Trace* t = f.GraphAt(1).Plot(std::vector<double>{1, 2});
  t->Selected = true;
  f.GraphAt(0).BoxSelected = true;
  f.GraphAt(1).GraphSelected = true;
  // Clears trace, box and graph selection flags on every graph.
  f.DeselectAll();
  EXPECT_FALSE(t->Selected || f.GraphAt(0).BoxSelected || f.GraphAt(1).GraphSelected);
}

TEST_F(FigureFixture, AutoScaleEvent) {
  Figure f;
  f.Initialize();
  std::vector<int> axes;
  f.AutoScale = [&](Graph&, int axis) { axes.push_back(axis); };
  f.GraphAt(0).Plot(std::vector<double>{1, 2});
  // Plotting raises AutoScale once for axis 0 and then once for axis 1.
  EXPECT_EQ(axes, (std::vector<int>{0, 1}));
}

TEST_F(FigureFixture, RedrawFromAWorkerThreadRepaintsOnTheMainThread) {
  CountingFigure f;
  f.resize(200, 100);
  f.Initialize();
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QTRY_VERIFY(f.paints > 0);
  const int before = f.paints;
  // Redraw called off the main thread must not paint at once; the paint has to arrive through the
  // main thread's event loop.
  std::thread worker([&f] {
    f.Redraw();
    f.Redraw();
  });
  worker.join();
  EXPECT_EQ(f.paints, before);  // nothing painted off the main thread
  // QTRY_VERIFY runs the event loop until the queued paint arrives.
  QTRY_VERIFY(f.paints > before);
  EXPECT_FALSE(f.IsRetina());
  // ScalingFactor starts at 0, and the paint sets it to 1 on a normal-density screen.
  EXPECT_EQ(f.ScalingFactor, 1);  // stored by the paint
}

TEST_F(FigureFixture, RenderToImage) {
  Figure f;
  f.resize(400, 200);
  f.Initialize();
  Graph& g = f.GraphAt(0);
  g.Plot({0, 1, 2, 3, 4}, {1, 3, 2, 5, 4}, "- o r 2");
  g.Title = "Render";
  QImage page(300, 300, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    // Keeping the 400 x 200 shape inside 300 x 300 gives 300 x 150, so y = 160 stays white.
    f.DrawToGraphics(p, 300, 300, true);  // keeps the control's 2:1 shape: 300 x 150
  }
  EXPECT_EQ(page.pixelColor(0, 0), QColor(Qt::black));                  // the frame
  EXPECT_EQ(page.pixelColor(5, 140), QColor(0xC0, 0xC0, 0xC0));         // the background
  EXPECT_EQ(page.pixelColor(5, 160), QColor(Qt::white));                // below the drawing
  const QImage shot = f.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(400, 200));
  int red = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixelColor(x, y) == QColor(Qt::red)) ++red;
  // Counts pure red pixels in a grab of the widget, because the trace was plotted with a red
  // style.
  EXPECT_GT(red, 100);  // the trace is drawn
  // Writes the grab to the current working directory.
  shot.save("figure_render.png");
}

TEST_F(FigureFixture, ZeroSizeDrawsNothing) {
  Figure f;
  f.Initialize();
  f.resize(0, 0);
  QImage page(10, 10, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::white);
  QPainter p(&page);
  f.DrawToGraphics(p, 0, 10, false);
  // A 0 x 0 control has no aspect ratio, so keeping the shape draws nothing.
  f.DrawToGraphics(p, 10, 10, true);  // no shape to keep
  p.end();
  EXPECT_EQ(page.pixelColor(0, 0), QColor(Qt::white));
}
