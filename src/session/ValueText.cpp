#include "session/ValueText.h"

#include "session/Currency.h"

#include <QLocale>

namespace ValueText {

namespace {
thread_local QChar pinnedPoint;  // null while no pin is alive
}  // namespace

DecimalPointPin::DecimalPointPin() : previous_(pinnedPoint) { pinnedPoint = DecimalPoint(); }
DecimalPointPin::~DecimalPointPin() { pinnedPoint = previous_; }

QChar DecimalPoint() {
  if (!pinnedPoint.isNull()) return pinnedPoint;
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QChar(u'.') : point.front();
}

QString FormatHundredths(int64_t hundredths) {
  return Currency::FromHundredths(hundredths).Format(2, DecimalPoint());
}

int64_t ParseHundredths(const QString& text) {
  return (ParseNumber(text) * 100).Rounded();
}

QString FormatPercent(int64_t byteValue) {
  // value * 100 / 255 to the nearest whole number; no byte value lies halfway.
  const int64_t pct = (byteValue * 200 + 255) / 510;
  return QString::number(pct) + u'%';
}

int64_t ParsePercent(const QString& text) {
  const Currency number = ParseNumber(text);
  // number * 2.55 rounded up, exactly: raw * 255 / (kScale * 100).
  const __int128 n = static_cast<__int128>(number.Raw()) * 255;
  const __int128 d = static_cast<__int128>(Currency::kScale) * 100;
  __int128 q = n / d;
  if (n % d > 0) ++q;
  if (q > INT64_MAX) return INT64_MAX;
  if (q < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(q);
}

Currency ParseNumber(const QString& text) { return Currency::ParseLeading(text, DecimalPoint()); }

QString FormatNumber(Currency value, int decimals) { return value.Format(decimals, DecimalPoint()); }

QString FormatColumnValue(Currency number, bool hundredths) {
  return hundredths ? FormatNumber(number, 2) : FormatNumber(number, 0) + u'%';
}

int IndexOfName(const QStringList& names, const QString& text) {
  for (int i = 0; i < names.size(); ++i) {
    if (names[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

}  // namespace ValueText
