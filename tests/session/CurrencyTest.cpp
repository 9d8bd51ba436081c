/*
 * Checks Currency, a fixed-point value whose raw integer holds ten-thousandths (12.34 is 123400),
 * with its parsing, rounding, saturation and formatting, and ValueText's conversions between
 * stored integers and the texts of hundredths and percent fields.
 */
#include "session/Currency.h"
#include "session/ValueText.h"

#include <gtest/gtest.h>

TEST(Currency, ParsesTheLeadingNumber) {
  struct Case {
    const char* text;
    int64_t raw;
  } cases[] = {
      {"12.34", 123400},   {"  7", 70000},      {"-1", -10000},     {"+2.5x", 25000},  {".5", 5000},
      {"12.", 120000},     {"50%", 500000},     {"abc", 0},         {"", 0},           {"1.23456", 12346},
      {"-0.00005", -1},    {"12,5", 120000},    {"99999999999999999999999", Currency::kMaxRaw},
      {"-99999999999999999999999", Currency::kMinRaw},
  };
  // Parsing stops at the first character that is not part of the number; a fifth decimal rounds
  // half away from zero (1.23456 gives 12346, -0.00005 gives -1), overlong numbers saturate, and
  // with '.' as separator "12,5" stops at the comma.
  for (const Case& c : cases) EXPECT_EQ(Currency::ParseLeading(QString(c.text), u'.').Raw(), c.raw) << c.text;
  EXPECT_EQ(Currency::ParseLeading(u"12,5", u',').Raw(), 125000);
}

TEST(Currency, FormatsAndRoundsExactly) {
  EXPECT_EQ(Currency::FromHundredths(1234).Format(2, u'.'), "12.34");
  EXPECT_EQ(Currency::FromHundredths(5).Format(2, u'.'), "0.05");
  EXPECT_EQ(Currency::FromHundredths(65535).Format(2, u','), "655,35");
  EXPECT_EQ(Currency::FromRaw(-12345).Format(2, u'.'), "-1.23");
  // 12350 raw is 1.235, which rounds away from zero to 1.24; -40 is -0.004, shown as 0.00 without
  // a sign.
  EXPECT_EQ(Currency::FromRaw(12350).Format(2, u'.'), "1.24");
  EXPECT_EQ(Currency::FromRaw(-40).Format(2, u'.'), "0.00");  // rounds to zero: no sign
  EXPECT_EQ(Currency::FromRaw(-5000).Format(0, u'.'), "-1");
  EXPECT_EQ(Currency::FromRaw(7).Format(4, u'.'), "0.0007");
  EXPECT_EQ(Currency::FromRaw(Currency::kMaxRaw).Format(4, u'.'), "922337203685477.5807");
  EXPECT_EQ(Currency::FromRaw(Currency::kMinRaw).Format(2, u'.'), "-922337203685477.58");
  // -1.235 rounds to -1 and 1.5 to 2; Ceiling takes 1.0001 to 2 and -1.0001 to -1.
  EXPECT_EQ(Currency::FromRaw(-12350).Rounded(), -1);
  EXPECT_EQ(Currency::FromRaw(15000).Rounded(), 2);
  EXPECT_EQ(Currency::FromRaw(10001).Ceiling(), 2);
  EXPECT_EQ(Currency::FromRaw(-10001).Ceiling(), -1);
  // 3.01 / 2 is 1.505, kept exactly as 15050 raw.
  EXPECT_EQ(Currency::FromHundredths(301).DividedBy(2).Raw(), 15050);
  // Multiplication saturates at kMaxRaw instead of wrapping.
  EXPECT_EQ(Currency::FromRaw(Currency::kMaxRaw) * 100, Currency::FromRaw(Currency::kMaxRaw));
}

TEST(ValueText, HundredthsAndPercentBothWays) {
  EXPECT_EQ(ValueText::FormatHundredths(65535), "655.35");
  EXPECT_EQ(ValueText::ParseHundredths("655.35"), 65535);
  EXPECT_EQ(ValueText::ParseHundredths("12.3"), 1230);
  EXPECT_EQ(ValueText::ParseHundredths(""), 0);
  EXPECT_EQ(ValueText::ParseHundredths("-1"), -100);
  // ParseHundredths does not clamp to the 65535 a field holds.
  EXPECT_GT(ValueText::ParseHundredths("99999999999999999999"), 65535);

  EXPECT_EQ(ValueText::FormatPercent(0), "0%");
  // A byte maps to the nearest whole percent of 255: 1 is 0.39%, 2 is 0.78%, 127 is 49.8% and 128
  // is 50.2%.
  EXPECT_EQ(ValueText::FormatPercent(1), "0%");
  EXPECT_EQ(ValueText::FormatPercent(2), "1%");
  EXPECT_EQ(ValueText::FormatPercent(127), "50%");
  EXPECT_EQ(ValueText::FormatPercent(128), "50%");
  EXPECT_EQ(ValueText::FormatPercent(255), "100%");
  EXPECT_EQ(ValueText::ParsePercent("100%"), 255);
  // 50% is 127.5 of 255, rounded up to 128; 101% is 257.55, giving 258 without clamping.
  EXPECT_EQ(ValueText::ParsePercent("50%"), 128);
  EXPECT_EQ(ValueText::ParsePercent("20"), 51);
  EXPECT_EQ(ValueText::ParsePercent("-0.1"), 0);
  EXPECT_EQ(ValueText::ParsePercent("101%"), 258);

  // A pass through text keeps exactly 101 of the 256 byte values.
  int survivors = 0;
  // Only 101 percent texts exist, 0% to 100%, so each maps back to one byte.
  for (int v = 0; v < 256; ++v) survivors += ValueText::ParsePercent(ValueText::FormatPercent(v)) == v;
  EXPECT_EQ(survivors, 101);
}
