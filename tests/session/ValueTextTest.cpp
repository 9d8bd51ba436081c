#include "session/ValueText.h"

#include <QLocale>
#include <gtest/gtest.h>

// A pin holds the separator of the user's settings as they were when it was made,
// nests, and lets go when it ends.
TEST(ValueText, PinnedDecimalPointHoldsWhileThePinLives) {
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_EQ(ValueText::FormatNumber(Currency::FromHundredths(1250), 2), "12,50");
  {
    const ValueText::DecimalPointPin pin;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ValueText::DecimalPoint(), u',');
    EXPECT_EQ(ValueText::ParseNumber("1,5"), Currency::FromHundredths(150));
    {
      const ValueText::DecimalPointPin inner;
      EXPECT_EQ(ValueText::DecimalPoint(), u',');
    }
    EXPECT_EQ(ValueText::DecimalPoint(), u',');
  }
  EXPECT_EQ(ValueText::DecimalPoint(), u'.');
  EXPECT_EQ(ValueText::ParseNumber("1,5"), Currency::FromInt(1));
  EXPECT_EQ(ValueText::FormatNumber(Currency::FromHundredths(-50), 0), "-1");
}

// The shared texts read as the formatted ones, for every value of a field, and
// equal values share one string.
TEST(ValueText, SharedTextsEqualTheFormattedOnesAndAreShared) {
  QLocale::setDefault(QLocale::c());
  for (int v = 0; v <= 65535; ++v) {
    ASSERT_EQ(ValueText::SharedHundredths(quint16(v)), ValueText::FormatHundredths(v)) << v;
    ASSERT_EQ(ValueText::SharedWhole(quint16(v)), QString::number(v)) << v;
  }
  for (int v = 0; v <= 300; ++v) ASSERT_EQ(ValueText::SharedPercent(quint16(v)), ValueText::FormatPercent(v)) << v;
  EXPECT_EQ(&ValueText::SharedHundredths(1234), &ValueText::SharedHundredths(1234));
  // 127 and 128 both read "50%": one string.
  EXPECT_EQ(ValueText::SharedPercent(127).constData(), ValueText::SharedPercent(128).constData());
  EXPECT_TRUE(ValueText::SharedEmpty().isEmpty());
}

// A changed separator gives texts of its own; texts handed out before keep theirs.
TEST(ValueText, SharedHundredthsFollowTheSeparator) {
  QLocale::setDefault(QLocale::c());
  const QString& dot = ValueText::SharedHundredths(1250);
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_EQ(ValueText::SharedHundredths(1250), "12,50");
  EXPECT_EQ(dot, "12.50");
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(&ValueText::SharedHundredths(1250), &dot);
}
