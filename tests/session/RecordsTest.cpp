/*
 * Checks osnSession's reading and writing of raw session images: header words, segment fields by
 * index in the 14-byte version-1 and 24-byte version-2 layouts, their text forms and limits, and
 * reads past the image. Each test builds an osnSession from bytes made by Words, ExampleV1 or
 * ExampleV2, goes through Header and Segments, and compares values, texts or the Raw bytes
 * afterward. The fixture sets the C locale and counts calls of the repair handler, which a read
 * outside the image starts. TearDown unsets the handler so that later suites are not counted.
 */
#include "SessionBytes.h"
#include "session/osnSession.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected texts use a dot as decimal separator, and formatting takes its separator from
    // the default locale.
    QLocale::setDefault(QLocale::c());
    // Every repair started during a test bumps repairs, so tests can assert it stays 0 or count
    // how many reads went past the image.
    osnSession::SetRepairHandler([this] { ++repairs; });
  }
  void TearDown() override { osnSession::SetRepairHandler({}); }
  int repairs = 0;
};
}  // namespace

TEST_F(Records, VersionOneExampleReadsBack) {
  osnSession s(ExampleV1());
  ASSERT_EQ(s.Segments.size(), 2u);
  EXPECT_EQ(s.Header->Value(2), 75);
  // Times are stored in hundredths: word 3000 shows as "30.00" and 4550 as "45.50".
  EXPECT_EQ(s.Segments[0].ValAsString(SegTime), "30.00");
  EXPECT_EQ(s.Segments[1].ValAsString(SegTime), "45.50");
  EXPECT_EQ(s.Segments[0].ValAsString(Beat), "10.00");
  EXPECT_EQ(s.Segments[0].ValAsString(PitchR), "210.00");
  // Byte fields show as a share of 255 in whole percent: 0x80 = 128 gives 50%, 0xFF gives 100%,
  // 0x99 = 153 gives 60% and 0xCC = 204 gives 80%.
  EXPECT_EQ(s.Segments[0].ValAsString(PhaseS), "50%");
  EXPECT_EQ(s.Segments[0].ValAsString(PhaseL), "0%");
  EXPECT_EQ(s.Segments[0].ValAsString(DepthL), "100%");
  EXPECT_EQ(s.Segments[0].ValAsString(SoundVolume), "60%");
  EXPECT_EQ(s.Segments[0].ValAsString(Bright), "80%");
  // A version-1 segment has only fields 0 to 9, so fields 10 to 19 show as empty text.
  for (quint8 k = 10; k < 20; ++k) EXPECT_EQ(s.Segments[0].ValAsString(k), "") << int(k);
  // 3000 + 4550 = 7550 hundredths, taken as whole seconds, gives 75.
  EXPECT_EQ(s.CalcSessTime(), 75u);
  EXPECT_EQ(repairs, 0);
}

TEST_F(Records, VersionTwoExampleReadsBack) {
  osnSession s(ExampleV2());
  // Header word 4 indexes CCMNames and word 5 indexes GCSNames: 3 and 5 here.
  EXPECT_EQ(s.Header->ValAsString(3), "2");
  EXPECT_EQ(s.Header->ValAsString(4), "RGB values per Segment");
  EXPECT_EQ(s.Header->ValAsString(5), "5. G/B - LR");
  const osnSegment& seg = s.Segments[0];
  // Fields 10 to 19 are single bytes, each word's two bytes swapped: word 0x0301 puts 3 (Saw Up)
  // in SWave at byte 15 and 1 (Square) in SModWave at byte 14.
  EXPECT_EQ(seg.ValAsString(SModWave), "Square");
  EXPECT_EQ(seg.ValAsString(SWave), "Saw Up");
  EXPECT_EQ(seg.ValAsString(LModPW), "50%");
  EXPECT_EQ(seg.ValAsString(LModWave), "Sine");
  EXPECT_EQ(seg.ValAsString(SModPW), "25%");
  EXPECT_EQ(seg.ValAsString(SPW), "100%");
  EXPECT_EQ(seg.ValAsString(Red), "100%");
  // Word 0x07FF puts 0xFF in Red at byte 20 and 7 in SegCS at byte 21, naming entry 7 of the
  // colour-set list.
  EXPECT_EQ(seg.ValAsString(SegCS), "7. R/B - LR");
  EXPECT_EQ(seg.ValAsString(Blue), "0%");
  EXPECT_EQ(seg.ValAsString(Green), "50%");
  // Segment 1's word 0x1080 holds SegCS 16, the list's last entry; 0x0033 gives Blue 51, which is
  // 20%.
  EXPECT_EQ(s.Segments[1].ValAsString(SegCS), "16.Rnd F Jmp");
  EXPECT_EQ(s.Segments[1].ValAsString(Blue), "20%");
}

TEST_F(Records, FieldPlacementLeavesNeighbourBytesAlone) {
  // Each field k lands at its own segment byte; all other bytes stay 0xAA.
  const int v1Bytes[] = {0, 2, 4, 6, 9, 8, 11, 10, 13, 12};
  // Word fields 0 to 3 take two little-endian bytes; fields 4 to 19 take one byte each, with the
  // two bytes of every word in swapped order.
  const int v2Bytes[] = {15, 14, 17, 16, 19, 18, 21, 20, 23, 22};
  for (int version : {1, 2}) {
    const int segLen = version == 1 ? 14 : 24;
    for (quint8 k = 0; k < (version == 1 ? 10 : 20); ++k) {
      // Header: 2 segments starting at word 7 (byte 12), version as given, then 0xAA filler for
      // both segments.
      QByteArray img = Words({2, 7, 0, unsigned(version), 0, 0});
      img.append(QByteArray(2 * segLen, char(0xAA)));
      osnSession s(img);
      // Segment 1 is written, so the offset must include one whole segment length; word fields get
      // 0x1234 to show byte order, byte fields get 1.
      s.Segments[1].SetValue(k, k < 4 ? 0x1234 : 1);
      // For example, version 2, field 16: 12 + 24 + 21 = byte 57.
      const int at = 12 + segLen + (k < 10 ? v1Bytes[k] : v2Bytes[k - 10]);
      for (int b = 0; b < s.Raw.size(); ++b) {
        uchar expected = b < 12 ? uchar(img[b]) : 0xAA;
        if (b == at) expected = k < 4 ? 0x34 : 1;
        if (k < 4 && b == at + 1) expected = 0x12;
        ASSERT_EQ(uchar(s.Raw[b]), expected) << "version " << version << " field " << int(k) << " byte " << b;
      }
    }
  }
}

TEST_F(Records, AVersionOneSegmentHasNoFieldsTenToNineteen) {
  // Fields 10-19 would lie in the next segment, or beyond the image for the last
  // one: they read 0, write nothing and start no repair.
  const QByteArray img = ExampleV1();
  osnSession s(img);
  for (quint8 k = 10; k < 20; ++k) {
    SCOPED_TRACE(int(k));
    for (size_t i : {0u, 1u}) {
      EXPECT_EQ(s.Segments[i].Value(k), 0);
      s.Segments[i].SetValue(k, 1);
      // The texts are names that exist in the lists, so only the missing field can stop the write.
      s.Segments[i].SetValAsString(k, k == SegCS ? "1. RGB - LR" : "Square");
    }
  }
  EXPECT_EQ(s.Raw, img);
  EXPECT_EQ(repairs, 0);
}

TEST_F(Records, TextFormsAndLimits) {
  // Times take hundredths up to 655.35 (65535). Values past 16 bits, negative values and percents
  // above 100 leave the field as it was. 50% stores 128, with 127.5 rounded up, and "-0.1" rounds
  // to 0. Names match regardless of case, and an unknown name stores 0. "1e5" stores 3, the value
  // of 1%.
  struct Case {
    quint8 field;
    const char* text;
    int expected;  // -1: unchanged
  } cases[] = {
      {SegTime, "655.35", 65535}, {SegTime, "655.36", -1}, {SegTime, "700", -1},   {SegTime, "-1", -1},
      {SegTime, "12.3", 1230},    {SegTime, "", 0},        {Beat, "4294967296", -1}, {Beat, "-99999999999", -1},
      {PhaseL, "100%", 255},      {PhaseL, "0", 0},        {PhaseL, "101%", -1},   {PhaseL, "-5", -1},
      {PhaseL, "-0.1", 0},        {PhaseL, "50%", 128},    {SWave, "saw up", 3},   {SWave, "Sawtooth", 0},
      {SegCS, "7. r/b - lr", 7},  {SegCS, "nothing", 0},   {Blue, "1e5", 3},
  };
  // Each case starts from a fresh image, so earlier writes do not change before.
  for (const Case& c : cases) {
    osnSession s(ExampleV2());
    const quint16 before = s.Segments[0].Value(c.field);
    s.Segments[0].SetValAsString(c.field, c.text);
    EXPECT_EQ(s.Segments[0].Value(c.field), c.expected < 0 ? before : c.expected) << int(c.field) << " " << c.text;
  }
  osnSession s(ExampleV2());
  // List values past the list's end (6 for six wave names, 17 for seventeen colour sets) and field
  // 20, which a version-2 segment lacks, are refused: Raw stays the same.
  s.Segments[0].SetValue(SWave, 6);
  s.Segments[0].SetValue(SegCS, 17);
  s.Segments[0].SetValue(20, 1);
  EXPECT_EQ(s.Raw, ExampleV2());
  s.Segments[0].SetValAsString(20, "1");
  EXPECT_EQ(s.Raw, ExampleV2());
}

TEST_F(Records, OddValuesAndVersions) {
  QByteArray img = ExampleV2();
  // Bytes past the name lists read as empty texts.
  img[12 + 15] = 9;   // SWave beyond the list
  img[12 + 21] = 40;  // SegCS beyond the list
  osnSession s(img);
  EXPECT_EQ(s.Segments[0].ValAsString(SWave), "");
  EXPECT_EQ(s.Segments[0].ValAsString(SegCS), "");

  for (unsigned version : {0u, 3u}) {
    QByteArray v = ExampleV1();
    // Byte 6 is the low byte of the version word.
    v[6] = char(version);
    osnSession sv(v);
    // Version 0 gets the version-1 layout of 7 words and 10 fields; version 3 gets none, so every
    // field text is empty.
    EXPECT_EQ(sv.SegLength(), version == 0 ? 7 : 0);
    EXPECT_EQ(sv.FieldsPerSeg(), version == 0 ? 10 : 0);
    EXPECT_EQ(sv.Segments[0].ValAsString(SegTime), version == 0 ? "30.00" : "");
  }
}

TEST_F(Records, HeaderWords) {
  // Words: 0 segments, first segment word 7, 75, version 2, CCM 4 (one past CCMNames' last index),
  // GCS 16.
  osnSession s(Words({0, 7, 75, 2, 4, 16}));
  EXPECT_EQ(s.Header->ValAsString(2), "75");
  EXPECT_EQ(s.Header->ValAsString(4), "");
  EXPECT_EQ(s.Header->ValAsString(5), "16.Rnd F Jmp");
  EXPECT_EQ(s.Header->ValAsString(6), "");
  s.Header->SetValAsString(2, "75.9");
  EXPECT_EQ(s.Header->Value(2), 75);
  s.Header->SetValAsString(2, "120");
  EXPECT_EQ(s.Header->Value(2), 75);
  s.Header->SetValAsString(2, "65611");  // never wrapped into range
  EXPECT_EQ(s.Header->Value(2), 75);
  // Header name lists match regardless of case; an unknown name leaves the word as it was, unlike
  // a segment field, which takes 0.
  s.Header->SetValAsString(4, "colorset per segment");
  EXPECT_EQ(s.Header->Value(4), 2);
  s.Header->SetValAsString(4, "x");
  EXPECT_EQ(s.Header->Value(4), 2);
  s.Header->SetValAsString(5, "3. r/g - lr");
  EXPECT_EQ(s.Header->Value(5), 3);
  // Word 1 keeps 7 when set from text.
  s.Header->SetValAsString(1, "3");
  EXPECT_EQ(s.Header->Value(1), 7);
  // Words beyond the image read 0 and are not written.
  EXPECT_EQ(s.Header->Value(6), 0);
  // Raw stays at 12 bytes, so a write past the image does not grow it.
  s.Header->SetValue(6, 5);
  EXPECT_EQ(s.Raw.size(), 12);
}

TEST_F(Records, NameListsHaveTheirEntries) {
  EXPECT_EQ(osnHeader::CCMNames.size(), 4);
  EXPECT_EQ(osnHeader::GCSNames.size(), 17);
  // Segments and header share one colour-set list of 17 names.
  EXPECT_EQ(osnSegment::CSNames, osnHeader::GCSNames);
  EXPECT_EQ(osnSegment::WFNames,
            QStringList({"Sine", "Square", "Triangle", "Saw Up", "Saw Down", "P. Noise"}));
  EXPECT_EQ(osnHeader::CCMNames[1], "Global ColorSet (Inital)");
}

TEST_F(Records, OutOfImageFieldsStartTheRepairAndReadZero) {
  // The header promises 3 segments, the image holds 2; the last byte is odd.
  QByteArray img = ExampleV1();
  img[0] = 3;
  // Segment 2 would start at byte 12 + 2 × 14 = 40, where only the one appended byte lies.
  img.append('\x11');
  osnSession s(img);
  ASSERT_EQ(s.Segments.size(), 3u);
  EXPECT_EQ(s.Segments[1].Value(SegTime), 4550);
  EXPECT_EQ(repairs, 0);
  // Each read of a field outside the image yields 0 and starts one repair, whether by value or by
  // text.
  EXPECT_EQ(s.Segments[2].Value(SegTime), 0);
  EXPECT_EQ(repairs, 1);
  EXPECT_EQ(s.Segments[2].ValAsString(PhaseL), "0%");
  EXPECT_EQ(repairs, 2);
  const QByteArray before = s.Raw;
  // Writes there change no byte.
  s.Segments[2].SetValue(SegTime, 5);
  s.Segments[2].SetValue(PhaseL, 5);
  EXPECT_EQ(s.Raw, before);

  // FirstSegWord 0 places segments nowhere: never byte 0 of the file. Such a
  // session is only viewed: it reads 0, shows no texts and starts no repair.
  QByteArray zero = ExampleV1();
  zero[2] = 0;
  osnSession z(zero);
  // The count restarts because the reads above already raised it.
  repairs = 0;
  EXPECT_EQ(z.Segments[0].Value(SegTime), 0);
  EXPECT_EQ(z.Segments[0].ValAsString(Beat), "");
  EXPECT_EQ(repairs, 0);
  z.Segments[0].SetValue(SegTime, 9);
  EXPECT_EQ(z.Raw, zero);

  // Short images: too short for any header word, so no layout either.
  for (int len : {0, 1, 3}) {
    QByteArray bytes(len, '\0');
    if (len > 0) bytes[0] = 1;
    osnSession tiny(bytes);
    // Two bytes give word 0 a segment count of 1 and so one view; with 0 or 1 byte there are no
    // views. Word 1 still lies beyond the image, so that view has no place.
    EXPECT_EQ(tiny.Segments.size(), len >= 2 ? 1u : 0u);
    EXPECT_EQ(tiny.Header->Value(1), 0);
    for (const osnSegment& seg : tiny.Segments) EXPECT_EQ(seg.ValAsString(SegTime), "");
  }
  EXPECT_EQ(repairs, 0);
}

// Reading and writing a field straight in the segment's bytes gives what Value
// reads, in both layouts; a write there takes any value the field's width holds
// (a list value without a name too) and leaves every other field as it was.
TEST_F(Records, StraightReadsAndWrites) {
  for (const QByteArray& img : {ExampleV1(), ExampleV2()}) {
    osnSession s(img);
    const auto* bytes = reinterpret_cast<const uchar*>(s.Raw.constData());
    // A segment's byte offset is twice its start word.
    for (qint64 n = 0; n < 2; ++n)
      for (quint8 k = 0; k < s.FieldsPerSeg(); ++k)
        EXPECT_EQ(osnSegment::ValueAt(bytes + 2 * *s.SegmentStartWord(n), k), s.Segments[size_t(n)].Value(k)) << int(k);
  }
  osnSession s(ExampleV2());
  const auto at = static_cast<qsizetype>(2 * *s.SegmentStartWord(1));
  const QByteArray before(s.Raw.constData(), s.Raw.size());
  for (quint8 k = 0; k < 20; ++k) {
    // Values that SetValue or the lists refuse, such as SegCS 40, still go in through PutAt.
    const quint16 v = k < 4 ? 0xBEEF : (k == SegCS ? 40 : 200 + k);
    osnSegment::PutAt(reinterpret_cast<uchar*>(s.Raw.data()) + at, k, v);
    EXPECT_EQ(s.Segments[1].Value(k), v) << int(k);
    // Restoring each field from before's bytes must rebuild the image exactly, which shows PutAt
    // touched only field k.
    osnSegment::PutAt(reinterpret_cast<uchar*>(s.Raw.data()) + at, k,
                      osnSegment::ValueAt(reinterpret_cast<const uchar*>(before.constData()) + at, k));
    EXPECT_EQ(s.Raw, before) << int(k);
  }
  EXPECT_EQ(repairs, 0);
}
