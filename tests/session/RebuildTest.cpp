#include "FakeView.h"
#include "TrackingView.h"
#include "SessionBytes.h"
#include "platform/DebugLog.h"
#include "session/Globals.h"

#include <QLocale>
#include <algorithm>
#include <functional>
#include <malloc.h>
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
    osnSession::FileImage = img;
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
  // Segment 0 now lies where the old segment 1 began: what the new layout adds
  // to it is 0 as well, not the old bytes.
  for (size_t i : {0u, 1u})
    for (quint8 k = 10; k < 20; ++k) EXPECT_EQ(s2.Segments[i].Value(k), 0) << "segment " << i << " field " << int(k);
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
  // Further header words survive, trailing bytes go, choices without an item keep their words.
  QByteArray img = Words({1, 9, 0, 1, 0, 0, 0xBEEF, 0xCAFE, 0, 100, 200, 300, 0, 0, 0});
  img += QByteArray("trailing");
  Show(img);
  view.choices[SessionView::VersionChoice] = -1;
  view.choices[SessionView::ColourModeChoice] = -1;
  view.choices[SessionView::ColourSetChoice] = -1;
  osnSession::Update(view);
  EXPECT_EQ(Raw(), Words({1, 9, 0, 1, 0, 0, 0xBEEF, 0xCAFE, 0, 100, 200, 300, 0, 0, 0}));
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

// Every edit ends in CommitEdit: it sets the highlighting as asked, or leaves it,
// and then rebuilds with undo and the modified flag.
TEST_F(Rebuild, ACommittedEditSetsTheHighlightingThenRebuilds) {
  struct Case {
    osnSession::Diffs diffs;
    bool before, after;
  };
  for (const Case c : {Case{osnSession::Diffs::Show, false, true}, Case{osnSession::Diffs::Hide, true, false},
                       Case{osnSession::Diffs::Keep, true, true}, Case{osnSession::Diffs::Keep, false, false}}) {
    Show(ExampleV2());
    osnSession::UndoBuffer.clear();
    view.modified = false;
    view.showDiffs = c.before;
    view.rows[1][2] = "7.00";
    osnSession::CommitEdit(view, c.diffs);
    EXPECT_EQ(view.showDiffs, c.after);
    EXPECT_EQ(Globals::CurSession->Segments[1].ValAsString(Beat), "7.00");
    EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
    EXPECT_TRUE(view.modified);
  }
}

namespace {
// Fresh heap memory is filled with a pattern while one lives, so that a byte the
// rebuild forgets to set shows as something other than 0.
struct DirtyHeap {
  DirtyHeap() { mallopt(M_PERTURB, 0xA5); }
  ~DirtyHeap() { mallopt(M_PERTURB, 0); }
};
}  // namespace

TEST_F(Rebuild, EveryByteTheLayoutAddsIsZero) {
  QStringList refused(21, "999%");  // no field takes it; the names match none
  refused[0] = "2";
  struct Case {
    const char* what;
    QByteArray image;
    std::vector<QStringList> rows;
    QByteArray expected;
  } cases[] = {
      // The first segment would begin 131,068 bytes in: all of it header gap.
      {"first segment word 65535", Words({0, 65535, 0, 1, 0, 0}), {},
       Words({0, 65535, 0, 1, 0, 0}) + QByteArray(131068 - 12, '\0')},
      {"header words 6 and 7 beyond the image", Words({0, 9, 0, 1, 0, 0}), {},
       Words({0, 9, 0, 1, 0, 0, 0, 0})},
      // A row whose every text is refused leaves its segment as the rebuild made it.
      {"a new row of refused texts", Set(ExampleV2(), 6, 0), {},
       Set(Set(Set(ExampleV2(), 0, 3), 6, 0), 2, 45) + QByteArray(24, '\0')},
  };
  cases[2].rows = {refused};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    osnSession::UndoBuffer.clear();
    Show(c.image);
    for (const QStringList& row : c.rows) view.rows.push_back(row);
    {
      const DirtyHeap dirty;
      osnSession::Update(view);
    }
    EXPECT_EQ(Raw().size(), c.expected.size());
    EXPECT_TRUE(Raw() == c.expected);  // not printed: the first case is 128 KiB
  }
}

TEST_F(Rebuild, HeaderWordsWithoutAChoiceKeepTheirValues) {
  // Version 0 has no row in the version pop-up, colour words 7 and 40 none in
  // theirs: an edit keeps each word and the layout it gives.
  struct Case {
    unsigned version, ccm, gcs;
    int choices[3];
  } cases[] = {
      {0, 0, 0, {-1, 0, 0}},
      {2, 7, 40, {1, -1, -1}},
      {1, 4, 17, {0, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    osnSession::UndoBuffer.clear();
    const QByteArray img = Set(Set(Set(Set(c.version == 2 ? ExampleV2() : ExampleV1(), 3, c.version), 4, c.ccm), 5, c.gcs), 6, 0);
    Show(img);
    std::copy(std::begin(c.choices), std::end(c.choices), view.choices);
    view.rows[1][2] = "7.00";
    osnSession::Update(view);
    const osnHeader& h = *Globals::CurSession->Header;
    EXPECT_EQ(h.Value(3), c.version);
    EXPECT_EQ(h.Value(4), c.ccm);
    EXPECT_EQ(h.Value(5), c.gcs);
    EXPECT_EQ(Raw().size(), img.size());
    EXPECT_EQ(Globals::CurSession->Segments[1].Value(Beat), 700);
  }
}

TEST_F(Rebuild, SessionsOfUnknownLayoutAreNotRebuilt) {
  // Format version 3 and above, and segments that would begin inside the six header
  // words: the bytes stay exactly as they were read.
  for (const QByteArray& img : {Set(ExampleV2(), 3, 3), Set(ExampleV2(), 3, 7), Set(ExampleV2(), 3, 65535),
                                Set(ExampleV2(), 1, 1), Set(ExampleV2(), 1, 4), Set(ExampleV2(), 1, 6)}) {
    SCOPED_TRACE(img.left(8).toHex(' ').toStdString());
    Show(img);
    const SessionPtr before = Globals::CurSession;
    EXPECT_FALSE(before->LayoutKnown());
    view.rows.push_back(QStringList(21));
    view.choices[SessionView::VersionChoice] = 0;
    osnSession::Update(view);
    EXPECT_EQ(Globals::CurSession, before);
    EXPECT_EQ(Raw(), img);
    EXPECT_TRUE(osnSession::UndoBuffer.empty());
    EXPECT_EQ(view.selectionClears, 0);
  }
}

TEST_F(Rebuild, TheCountNeverWraps) {
  Show(Words({0, 7, 0, 1, 0, 0}));
  QStringList row(21, "0%");
  row[1] = "0.01";
  view.rows.assign(osnSession::MaxSegments, row);
  osnSession::Update(view);
  EXPECT_EQ(Globals::CurSession->Header->Value(0), 65535);
  EXPECT_EQ(Raw().size(), 12 + 65535 * 14);
  // One row more than a session holds: nothing is rebuilt.
  const SessionPtr full = Globals::CurSession;
  view.rows.push_back(row);
  osnSession::Update(view);
  EXPECT_EQ(Globals::CurSession, full);
  EXPECT_EQ(full->Header->Value(0), 65535);
  EXPECT_EQ(osnSession::UndoBuffer.size(), 1u);
}

TEST_F(Rebuild, WholeSegmentsOfAnImage) {
  struct Case {
    QByteArray image;
    qint64 whole;
  } cases[] = {
      {Set(ExampleV1(), 0, 9), 2},
      {Set(ExampleV1(), 0, 1), 1},                         // never more than promised
      {Set(ExampleV1(), 0, 3) + QByteArray(13, '\1'), 2},  // a part of a third one
      {Set(Set(ExampleV1(), 0, 3), 1, 30), 0},             // segments begin beyond the image
      {Set(Set(ExampleV1(), 0, 3), 1, 0), 0},              // no layout
      {Set(Set(ExampleV1(), 0, 3), 3, 3), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(osnSession(c.image).WholeSegments(), c.whole);
}

TEST_F(Rebuild, AHeaderCutShortIsCompletedWithZeros) {
  // Seven bytes: the count, the first segment word, the length and one byte of the
  // version word, which no word holds. The header is completed with zeros before
  // the choices are written, so they land and the image is as long as the layout
  // it then says.
  const QByteArray oddByte = Words({1, 8, 0}) + QByteArray(1, '\x02');
  struct Case {
    const char* what;
    QByteArray image;
    int versionChoice;
    quint16 version;
  } cases[] = {
      {"odd byte, no version chosen", oddByte, -1, 0},
      {"odd byte, version 2 chosen", oddByte, 1, 2},
      {"four bytes, version 2 chosen", Words({1, 8}), 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    osnSession::UndoBuffer.clear();
    Show(c.image);
    view.choices[SessionView::VersionChoice] = c.versionChoice;
    osnSession::Update(view);
    const osnSession& s = *Globals::CurSession;
    EXPECT_EQ(s.Header->Value(3), c.version);
    EXPECT_EQ(s.Raw.size(), 2 * (7 + s.SegLength()));
    EXPECT_EQ(s.Header->Value(0), 1);
  }
}

TEST_F(Rebuild, RowsKeepTheStoredValuesTheyCarry) {
  // Segment 1 holds percent bytes without a text of their own (PhaseS 2, PhaseL 1,
  // Red 2), a waveform without a name (SWave 9) and a colour set without one (40).
  const QByteArray img =
      Set(Set(Set(Set(Set(ExampleV2(), 6, 0), 2, 45), 18 + 4, 0x0102), 18 + 7, 0x0907), 18 + 10, 0x2802);
  const QByteArray seg0 = img.mid(12, 24), seg1 = img.mid(36, 24);
  // Segment 1 read from its texts: 2 -> "1%" -> 3, 1 -> "0%" -> 0, no name -> 0.
  const QByteArray seg1FromTexts = Set(Set(Set(seg1, 4, 0x0003), 7, 0x0000), 10, 0x0003);
  const auto header = [](unsigned count, unsigned length, unsigned version) {
    return Words({count, 7, length, version, 3, 5});
  };
  const struct Case {
    const char* what;
    std::function<void(TrackingView&)> edit;
    QByteArray expected;
  } cases[] = {
      {"nothing edited", [](TrackingView&) {}, img},
      {"row 1 copied to the end", [](TrackingView& v) { v.Copy(1, 2); }, header(3, 91, 2) + seg0 + seg1 + seg1},
      {"row 1 moved to the top", [](TrackingView& v) { v.Move(1, 0); }, header(2, 0, 2) + Set(seg1, 0, 0) + seg0},
      // A text the field refuses keeps the carried value; one it takes is stored.
      {"texts written", [](TrackingView& v) { v.Write(1, 5, "999%"); v.Write(1, 6, "40%"); },
       header(2, 45, 2) + seg0 + Set(seg1, 4, 0x0166)},
      {"version 1 chosen", [](TrackingView& v) { v.choices[SessionView::VersionChoice] = 0; },
       header(2, 45, 1) + seg0.left(14) + seg1.left(14)},
      // A row that says it carries a segment the old image does not hold has
      // nothing to carry: its texts are read.
      {"a segment beyond the image",
       [](TrackingView& v) {
         v.rows.push_back(v.rows[1]);
         v.sources.push_back({2, 0});
       },
       header(3, 91, 2) + seg0 + seg1 + seg1FromTexts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    osnSession::UndoBuffer.clear();
    TrackingView tracking;
    Globals::CurSession = std::make_shared<osnSession>(img);
    tracking.FillTable(*Globals::CurSession);
    tracking.ChoicesFrom(*Globals::CurSession);
    c.edit(tracking);
    osnSession::Update(tracking);
    EXPECT_EQ(Raw().toHex(' ').toStdString(), c.expected.toHex(' ').toStdString());
    // After the rebuild every row carries its own segment, with nothing written.
    for (size_t i = 0; i < tracking.rows.size(); ++i) {
      EXPECT_EQ(tracking.SourceOfRow(int(i), Globals::CurSession).segment, qint64(i));
      EXPECT_EQ(tracking.SourceOfRow(int(i), Globals::CurSession).writtenColumns, 0u);
    }
  }
}
