#include "FakeView.h"
#include "SessionBytes.h"
#include "platform/DebugLog.h"
#include "session/Globals.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
class Rebuild : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    osnSession::UndoBuffer.clear();
  }
  void TearDown() override {
    Globals::CurSession.reset();
    osnSession::UndoBuffer.clear();
  }
  // Makes img current and shows it in the view, as a load does.
  void Show(const QByteArray& img) {
    Globals::CurSession = std::make_shared<osnSession>(img);
    Globals::CurSession->FilePath = "/tmp/x.osn";
    view.FillTable(*Globals::CurSession);
    view.ChoicesFrom(*Globals::CurSession);
  }
  QByteArray Raw() const { return Globals::CurSession->Raw; }
  static QByteArray Set(QByteArray img, int word, unsigned v) {
    img[2 * word] = char(v & 0xFF);
    img[2 * word + 1] = char(v >> 8);
    return img;
  }
  FakeView view;
};
}  // namespace

TEST_F(Rebuild, VersionOneFromItsOwnTexts) {
  Show(ExampleV1());
  osnSession::Update(view);
  // Row 0's time becomes 0, the length follows; everything else survives.
  EXPECT_EQ(Raw(), Set(Set(ExampleV1(), 6, 0), 2, 45));
  EXPECT_EQ(view.rows[0][1], "0.00");
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  EXPECT_TRUE(view.modified);
  EXPECT_EQ(Globals::CurSession->FilePath, "/tmp/x.osn");
  EXPECT_EQ(view.selectionClears, 1);

  // A second rebuild with nothing changed replaces the session by an equal one.
  const SessionPtr before = Globals::CurSession;
  view.modified = false;
  view.rows[1][0] = "7";
  osnSession::Update(view);
  EXPECT_NE(Globals::CurSession, before);
  EXPECT_EQ(Raw(), before->Raw);
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
  EXPECT_FALSE(view.modified);
  EXPECT_EQ(view.rows[1][0], "1");
}

TEST_F(Rebuild, SwitchingVersionsRelaysTheSegments) {
  Show(Set(ExampleV1(), 6, 0));
  osnSession::Update(view);
  const QByteArray v1 = Raw();
  view.choices[SessionView::VersionChoice] = 1;
  osnSession::Update(view);
  EXPECT_EQ(Raw().size(), 12 + 2 * 24);
  EXPECT_EQ(Globals::CurSession->Header->Value(3), 2);
  EXPECT_EQ(view.cancels, 1);
  osnSession s2(Raw());
  EXPECT_EQ(s2.Segments[1].ValAsString(SegTime), "45.50");
  EXPECT_EQ(s2.Segments[1].ValAsString(Bright), "50%");
  for (quint8 k = 10; k < 20; ++k) EXPECT_EQ(s2.Segments[1].Value(k), 0) << int(k);
  view.choices[SessionView::VersionChoice] = 0;
  osnSession::Update(view);
  EXPECT_EQ(Raw(), v1);
  EXPECT_EQ(view.cancels, 2);
  // Only the colour set changed: the editor stays open.
  view.choices[SessionView::ColourSetChoice] = 4;
  osnSession::Update(view);
  EXPECT_EQ(view.cancels, 2);
  EXPECT_EQ(Globals::CurSession->Header->Value(5), 4);
}

TEST_F(Rebuild, HeaderWordsTrailingBytesAndChoices) {
  // Further header words survive, trailing bytes go, choices without an item give 0 and 65535.
  QByteArray img = Words({1, 9, 0, 1, 0, 0, 0xBEEF, 0xCAFE, 0, 100, 200, 300, 0, 0, 0});
  img += QByteArray("trailing");
  Show(img);
  view.choices[SessionView::VersionChoice] = -1;
  view.choices[SessionView::ColourModeChoice] = -1;
  view.choices[SessionView::ColourSetChoice] = -1;
  osnSession::Update(view);
  EXPECT_EQ(Raw(), Words({1, 9, 0, 0, 65535, 65535, 0xBEEF, 0xCAFE, 0, 100, 200, 300, 0, 0, 0}));
}

TEST_F(Rebuild, LengthRowsAndColumnOrder) {
  Show(Words({0, 7, 0, 1, 0, 0}));
  EXPECT_EQ(view.rows.size(), 0u);
  for (const char* t : {"9.99", "0.50", "0.50", "0.50"}) {
    QStringList row(21);
    row[1] = t;
    view.rows.push_back(row);
  }
  // The second and third screen columns have swapped places: Beat first, then Time.
  std::swap(view.fieldOfColumn[1], view.fieldOfColumn[2]);
  for (auto& row : view.rows) std::swap(row[1], row[2]);
  view.rows[2][1] = "12.34";  // Beat of segment 2
  osnSession::Update(view);
  const osnSession& s = *Globals::CurSession;
  ASSERT_EQ(s.Segments.size(), 4u);
  EXPECT_EQ(Raw().size(), 12 + 4 * 14);
  EXPECT_EQ(view.rows[0][2], "0.00");
  EXPECT_EQ(s.Header->Value(0), 4);
  EXPECT_EQ(s.Header->Value(2), 1);  // 150 hundredths
  EXPECT_EQ(s.Segments[2].Value(Beat), 1234);
  EXPECT_EQ(s.Segments[2].Value(SegTime), 50);
  // Rows removed at the end drop their segments.
  view.rows.resize(1);
  osnSession::Update(view);
  EXPECT_EQ(Globals::CurSession->Segments.size(), 1u);
  EXPECT_EQ(Raw().size(), 12 + 14);
  EXPECT_EQ(Globals::CurSession->Header->Value(2), 0);
}

TEST_F(Rebuild, NothingToRebuild) {
  osnSession::Update(view);
  EXPECT_EQ(view.selectionClears, 0);
  EXPECT_EQ(Globals::CurSession, nullptr);

  Show(Set(ExampleV1(), 1, 0));
  const SessionPtr before = Globals::CurSession;
  QStringList log;
  Platform::SetLogSink([&log](const QString& l) { log << l; });
  osnSession::Update(view);
  Platform::SetLogSink({});
  EXPECT_EQ(Globals::CurSession, before);
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_EQ(log, QStringList({"Session not rebuilt: its first segment word is 0."}));
}

TEST_F(Rebuild, ThreeEditsAndThreeUndos) {
  const QByteArray original = Set(Set(ExampleV2(), 6, 0), 2, 45);
  Show(original);
  EXPECT_TRUE(osnSession::Undo(view));  // nothing to undo
  EXPECT_EQ(view.cancels, 0);
  const char* edits[][3] = {{"1", "2", "7.00"}, {"1", "6", "25%"}, {"0", "11", "Triangle"}};
  for (auto& e : edits) {
    view.rows[size_t(atoi(e[0]))][atoi(e[1])] = e[2];
    osnSession::Update(view);
  }
  EXPECT_EQ(osnSession::UndoBuffer.size(), 3u);
  EXPECT_EQ(Globals::CurSession->Segments[0].ValAsString(SWave), "Triangle");
  for (size_t left : {2u, 1u, 0u}) {
    osnSession::Undo(view);
    EXPECT_EQ(osnSession::UndoBuffer.size(), left);
    EXPECT_EQ(view.modified, left > 0);
    EXPECT_TRUE(view.showDiffs);
  }
  EXPECT_EQ(Raw(), original);
  EXPECT_EQ(view.rows[1][2], "5.00");
  osnSession::Undo(view);
  EXPECT_EQ(Raw(), original);
}
