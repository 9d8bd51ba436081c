/*
 * Decimal fixed-point arithmetic over a 64-bit count of ten-thousandths. Each operation widens to
 * __int128, then saturate clamps to ±INT64_MAX, so overflow sticks at a bound instead of wrapping;
 * the lower bound is -INT64_MAX, so negating any value stays in range. divRound supplies the
 * half-away-from-zero rounding used by DividedBy, Rounded and Format.
 */
#include "session/Currency.h"

#include <cstdlib>

namespace {
int64_t saturate(__int128 v) {
  if (v > Currency::kMaxRaw) return Currency::kMaxRaw;
  if (v < Currency::kMinRaw) return Currency::kMinRaw;
  return static_cast<int64_t>(v);
}

// Rounds n / d half away from zero (d > 0).
__int128 divRound(__int128 n, __int128 d) {
  // Example: n = -15, d = 10 gives q = -1, r = -5, twice = 10 >= d, so the result is -2; -1.5
  // rounds away from zero.
  const __int128 q = n / d;
  const __int128 r = n % d;
  const __int128 twice = r < 0 ? -2 * r : 2 * r;
  if (twice >= d) return n < 0 ? q - 1 : q + 1;
  return q;
}
}  // namespace

Currency Currency::FromInt(int64_t whole) { return Currency(saturate(static_cast<__int128>(whole) * kScale)); }

Currency Currency::FromHundredths(int64_t hundredths) {
  return Currency(saturate(static_cast<__int128>(hundredths) * (kScale / 100)));
}

Currency Currency::ParseLeading(QStringView text, QChar decimalPoint) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Accumulate in ten-thousandths with one guard digit for rounding; stop growing
  // once the value is far beyond anything a field accepts.
  constexpr __int128 kCap = static_cast<__int128>(INT64_MAX) * 10;
  __int128 whole = 0;
  bool any = false;
  // isDigit also accepts non-ASCII digits, so the code-point test keeps the sum to the ASCII
  // digits 0 to 9.
  while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
    any = true;
    if (whole < kCap) whole = whole * 10 + (text[i].unicode() - u'0');
    ++i;
  }
  __int128 frac = 0;  // five digits: four kept, one for rounding
  int fracDigits = 0;
  if (i < n && text[i] == decimalPoint) {
    ++i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
      any = true;
      // Digits after the fifth are skipped without affecting the rounding digit.
      if (fracDigits < 5) {
        frac = frac * 10 + (text[i].unicode() - u'0');
        ++fracDigits;
      }
      ++i;
    }
  }
  // A sign or separator with no digit, such as "-" or ".", reads as 0.
  if (!any) return Currency();
  while (fracDigits < 5) {
    frac *= 10;
    ++fracDigits;
  }
  // Example "1.23456": frac is 23456, so raw is 10000 + 2345, and the sixth digit 6 bumps it to
  // 12346. "0.5" pads frac to 50000, giving 5000.
  __int128 raw = whole * kScale + frac / 10;
  if (frac % 10 >= 5) ++raw;
  // The sign is applied after rounding the magnitude, which makes the rounding half away from
  // zero.
  if (negative) raw = -raw;
  return Currency(saturate(raw));
}

Currency Currency::operator+(Currency o) const { return Currency(saturate(static_cast<__int128>(raw_) + o.raw_)); }
Currency Currency::operator-(Currency o) const { return Currency(saturate(static_cast<__int128>(raw_) - o.raw_)); }
Currency Currency::operator*(int64_t factor) const { return Currency(saturate(static_cast<__int128>(raw_) * factor)); }

Currency Currency::DividedBy(int64_t divisor) const {
  // Division by zero saturates toward the dividend's sign; zero stays zero.
  if (divisor == 0) return Currency(raw_ < 0 ? kMinRaw : (raw_ > 0 ? kMaxRaw : 0));
  __int128 n = raw_;
  __int128 d = divisor;
  // The divisor is made positive because divRound needs d > 0.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  return Currency(saturate(divRound(n, d)));
}

int64_t Currency::Rounded() const { return static_cast<int64_t>(divRound(raw_, kScale)); }

int64_t Currency::Ceiling() const {
  const int64_t q = raw_ / kScale;
  // Division truncates toward zero, which is already the ceiling for negatives: -1.5 gives -1, and
  // 12.0001 gives 13.
  return (raw_ % kScale > 0) ? q + 1 : q;
}

QString Currency::Format(int decimals, QChar decimalPoint) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  int64_t unit = 1;
  // unit is 10^(4 - decimals); with 2 decimals, raw 12345 becomes 123 and formats as "1.23".
  for (int d = decimals; d < 4; ++d) unit *= 10;
  const __int128 scaled = divRound(raw_, unit);  // in units of 10^-decimals
  auto mag = static_cast<unsigned __int128>(scaled < 0 ? -scaled : scaled);
  // Built from the right in one buffer: decimals, point, whole digits, sign.
  char16_t buf[48];
  char16_t* p = buf + sizeof buf / sizeof buf[0];
  for (int d = 0; d < decimals; ++d) {
    *--p = char16_t(u'0' + static_cast<int>(mag % 10));
    mag /= 10;
  }
  if (decimals > 0) *--p = decimalPoint.unicode();
  do {
    *--p = char16_t(u'0' + static_cast<int>(mag % 10));
    mag /= 10;
  } while (mag != 0);
  // A small negative value that rounds to zero, e.g. raw -40 with 2 decimals, prints "0.00"
  // without a sign.
  if (scaled < 0) *--p = u'-';
  return QString(reinterpret_cast<const QChar*>(p), buf + sizeof buf / sizeof buf[0] - p);
}
