#include "WindowFixture.h"
#include "mainwindow/UpDownArrows.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// Counts how often a widget is hidden.
class HideCounter : public QObject {
 public:
  explicit HideCounter(QWidget* w) : QObject(w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) ++hides;
    return false;
  }
  int hides = 0;
};

class TextSizeTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // Pointer moves and clicks go to the window, which finds the control under the
  // pointer and reports entering and leaving, as for a user's pointer.
  void PointAt(QWidget* control, QPoint at) {
    QTest::mouseMove(window, control->mapTo(window, at));
    QCoreApplication::processEvents();
  }
  void PointAtCentre(QWidget* control) { PointAt(control, control->rect().center()); }
  // The right end of the version label, where the version text is and nothing lies in front.
  void PointAtVersion() { PointAt(window->VersionLabel(), {window->VersionLabel()->width() - 4, 8}); }
  bool Shown() {
    const bool label = window->TextSizeLabel()->isVisible();
    EXPECT_EQ(label, window->TextSizeUpDown()->isVisible()) << "label and arrows show together";
    return label;
  }
  void Click(bool up) {
    UpDownArrows* arrows = window->TextSizeUpDown();
    const QPoint at = arrows->mapTo(window, QPoint(arrows->width() / 2, up ? 3 : arrows->height() - 3));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
  }
  QString Label() { return window->TextSizeLabel()->text(); }
  int GridPixels() { return table().font().pixelSize(); }
};
}  // namespace

TEST_F(TextSizeTest, ArrowsShowOverTheVersionLabelAndStayWhileThePointerIsOnThem) {
  EXPECT_FALSE(Shown());
  PointAtVersion();
  EXPECT_TRUE(Shown());
  HideCounter arrowHides(window->TextSizeUpDown());
  PointAtCentre(window->TextSizeUpDown());
  EXPECT_TRUE(window->TextSizeUpDown()->underMouse());
  PointAtCentre(window->TextSizeLabel());
  EXPECT_TRUE(window->TextSizeLabel()->underMouse());
  PointAtVersion();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(arrowHides.hides, 0) << "moving within the version label's place never hides the arrows";
  PointAtCentre(window->SessionTable());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(arrowHides.hides, 1);

  // Leaving straight from the arrows hides them too, and the size survives hiding.
  PointAtVersion();
  PointAtCentre(window->TextSizeUpDown());
  Click(true);
  PointAtCentre(window->AddButton());
  EXPECT_FALSE(Shown());
  PointAtVersion();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Label(), "13pt");
  EXPECT_EQ(table().TextSize(), 13);
}

TEST_F(TextSizeTest, ArrowsStepTheGridTextWithinEightToTwenty) {
  PointAtVersion();
  EXPECT_EQ(Label(), "12pt");
  EXPECT_EQ(GridPixels(), 12);
  const struct {
    bool up;
    int clicks;
    int size;
  } steps[] = {{false, 3, 9}, {false, 1, 8}, {false, 1, 8}, {true, 11, 19}, {true, 1, 20}, {true, 2, 20}, {false, 1, 19}};
  for (const auto& s : steps) {
    for (int i = 0; i < s.clicks; ++i) Click(s.up);
    EXPECT_EQ(table().TextSize(), s.size);
    EXPECT_EQ(GridPixels(), s.size);
    EXPECT_EQ(Label(), QString::number(s.size) + "pt");
  }
}
