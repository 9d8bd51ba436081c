#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>

// Exact decimal fixed-point number: a signed 64-bit count of ten-thousandths.
// Every value the editor shows or takes with decimals (hundredths, halves, means,
// editor bounds) passes through this type, never through a float.
class Currency {
 public:
  static constexpr int64_t kScale = 10000;  // four exact decimals
  static constexpr int64_t kMaxRaw = INT64_MAX;
  static constexpr int64_t kMinRaw = -INT64_MAX;

  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t raw) { return Currency(raw); }
  static Currency FromInt(int64_t whole);
  // value / 100, exactly (hundredths of a unit).
  static Currency FromHundredths(int64_t hundredths);

  // Reads the number at the start of text: optional white space, an optional sign,
  // digits, optionally the decimal point and more digits. Anything after that is
  // ignored; no number at all reads as 0. Digits past the fourth decimal round half
  // away from zero; magnitudes beyond the type's range saturate.
  static Currency ParseLeading(QStringView text, QChar decimalPoint);

  constexpr int64_t Raw() const { return raw_; }

  Currency operator+(Currency o) const;
  Currency operator-(Currency o) const;
  Currency operator*(int64_t factor) const;  // saturating
  // Division by a whole number, rounded half away from zero at the fourth decimal.
  Currency DividedBy(int64_t divisor) const;
  constexpr auto operator<=>(const Currency&) const = default;

  int64_t Truncated() const { return raw_ / kScale; }
  int64_t Rounded() const;  // half away from zero
  int64_t Ceiling() const;

  // Fixed number of decimals (0 to 4), rounded half away from zero, e.g. "0.00".
  QString Format(int decimals, QChar decimalPoint) const;

 private:
  constexpr explicit Currency(int64_t raw) : raw_(raw) {}
  int64_t raw_ = 0;
};
