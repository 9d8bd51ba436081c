/*
 * Checks how osnSession lays out segments from its header words: a default session, segment start
 * and length per version, session time summed over segments, segments overlapping the header or
 * sitting behind extra words, reads that leave Raw untouched, and a huge claimed segment count.
 * The segment start is the header's one-based FirstSegWord minus one, counted in words.
 */
#include "SessionBytes.h"
#include "session/osnSession.h"

#include <gtest/gtest.h>

TEST(Session, EmptySession) {
  osnSession s;
  // A default session is 20 zero bytes with no header view and no segments, so it has no segment
  // start.
  EXPECT_EQ(s.Raw, QByteArray(20, '\0'));
  EXPECT_EQ(s.Header, nullptr);
  EXPECT_TRUE(s.Segments.empty());
  EXPECT_EQ(s.CalcSessTime(), 0u);
  EXPECT_FALSE(s.SegsStart().has_value());
}

TEST(Session, LayoutValues) {
  // FirstSegWord 7 puts segment 0 at zero-based word 6, even with no segments.
  osnSession none(Words({0, 7, 0, 1, 0, 0}));
  EXPECT_TRUE(none.Segments.empty());
  EXPECT_EQ(none.CalcSessTime(), 0u);
  EXPECT_EQ(none.SegsStart(), 6u);
  osnSession first1(Words({0, 1, 0, 2}));
  EXPECT_EQ(first1.SegsStart(), 0u);
  // Version-2 segments are 12 words holding 20 fields.
  EXPECT_EQ(first1.SegLength(), 12);
  EXPECT_EQ(first1.FieldsPerSeg(), 20);

  osnSession two(Words({2, 7, 0, 1, 0, 0, 150, 0, 0, 0, 0, 0, 0, 149, 0, 0, 0, 0, 0, 0}));
  // 150 + 149 = 299 hundredths give 2 whole seconds, with the fraction dropped.
  EXPECT_EQ(two.CalcSessTime(), 2u);
}

TEST(Session, LongSessionTimeExceedsSixteenBits) {
  QByteArray img = Words({101, 7, 0, 1, 0, 0});
  for (int i = 0; i < 101; ++i) img += Words({65535, 0, 0, 0, 0, 0, 0});
  osnSession s(img);
  // 101 × 65535 = 6619035 hundredths give 66190 s, which needs more than 16 bits; cut to 16 bits
  // it would be 654.
  EXPECT_EQ(s.CalcSessTime(), 66190u);
  EXPECT_EQ(quint16(s.CalcSessTime()), 654);
}

TEST(Session, OverlappingHeaderAndFurtherWords) {
  // FirstSegWord 3: segment 0 begins at word 2 and overlaps the header.
  osnSession s(Words({1, 3, 500, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.Segments[0].Value(SegTime), 500);
  // Segment 0's Beat lies on header word 3, so a write through the segment changes the header.
  s.Segments[0].SetValue(Beat, 1);
  EXPECT_EQ(s.Header->Value(3), 1);
  // Further header words (FirstSegWord 9) sit between the header and segment 0.
  osnSession f(Words({1, 9, 0, 1, 0, 0, 0xBEEF, 0xCAFE, 1234, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.Segments[0].Value(SegTime), 1234);
}

TEST(Session, UnchangedBytesStayIdentical) {
  // Reading every field text, even fields a version-1 segment lacks, leaves Raw byte for byte as
  // given, trailing bytes included.
  for (const QByteArray& img : {ExampleV1(), ExampleV2(), ExampleV2() + QByteArray("tail")}) {
    osnSession s(img);
    for (const osnSegment& seg : s.Segments)
      for (quint8 k = 0; k < 20; ++k) (void)seg.ValAsString(k);
    EXPECT_EQ(s.Raw, img);
  }
}

TEST(Session, SegmentViewsOfAClaimBeyondTheImage) {
  // Four bytes that claim 65,535 segments: every view exists, numbered by position,
  // and a field of any of them reads 0 after starting the repair path.
  int repairs = 0;
  osnSession::SetRepairHandler([&] { ++repairs; });
  osnSession s(Words({65535, 7}));
  ASSERT_EQ(s.Segments.size(), 65535u);
  const osnSegment& first = s.Segments[0];
  EXPECT_EQ(s.Segments[40000].SegNum, 40000);
  EXPECT_EQ(s.Segments.back().SegNum, 65534);
  EXPECT_EQ(&first, &s.Segments[0]);  // earlier views stay where they were
  EXPECT_EQ(s.Segments[65534].Value(SegTime), 0);
  EXPECT_EQ(repairs, 1);
  osnSession::SetRepairHandler({});

  s.Segments.resize(3);
  qint64 expected = 0;
  for (const osnSegment& seg : s.Segments) EXPECT_EQ(seg.SegNum, expected++);
  EXPECT_EQ(expected, 3);
  s.Segments.emplace_back(s, 3);
  // Growing by resize numbers each new view by its position.
  s.Segments.resize(6);
  EXPECT_EQ(s.Segments.size(), 6u);
  EXPECT_EQ(s.Segments[5].SegNum, 5);
}
