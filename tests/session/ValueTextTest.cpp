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
