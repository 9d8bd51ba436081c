#pragma once

#include "session/Currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The text forms of segment values, used by every window that shows or takes a
// value: hundredths with two decimals, whole percent of a byte, list names.
namespace ValueText {

// Decimal separator of the user's number settings.
QChar DecimalPoint();

// While one is alive, DecimalPoint() on this thread answers the separator read
// when it was made, so that a loop over many values reads the settings once.
class DecimalPointPin {
 public:
  DecimalPointPin();
  ~DecimalPointPin();
  DecimalPointPin(const DecimalPointPin&) = delete;
  DecimalPointPin& operator=(const DecimalPointPin&) = delete;

 private:
  QChar previous_;
};

// 1234 -> "12.34" (two decimals, the user's decimal separator).
QString FormatHundredths(int64_t hundredths);
// Leading number of text, times 100, rounded: the hundredths it names. May lie
// outside any field's limits (negative or huge); callers check the limits.
int64_t ParseHundredths(const QString& text);

// Byte 0..255 as whole percent: 128 -> "50%".
QString FormatPercent(int64_t byteValue);
// Leading number of text (a trailing "%" is ignored) times 2.55, rounded up:
// "50%" -> 128, "100" -> 255. May lie outside 0..255; callers check.
int64_t ParsePercent(const QString& text);

// Leading number of text, exactly (the user's decimal separator); 0 when none.
Currency ParseNumber(const QString& text);
// value with a fixed number of decimals (0 to 4), the user's decimal separator.
QString FormatNumber(Currency value, int decimals);
// A number in a numeric column's text form, rounded half away from zero: two
// decimals ("0.00") for hundredths fields, whole percent ("0%") for the others.
QString FormatColumnValue(Currency number, bool hundredths);

// The same texts, shared: equal values give the one string, made on first use
// and kept for the program's life, so a reference stays valid. Off the main
// thread, and for a percent value above a byte's, each call makes a fresh text
// whose reference lasts until the next such call on that thread.
const QString& SharedHundredths(quint16 hundredths);
const QString& SharedPercent(quint16 byteValue);
// n as a decimal text: "0", "1", ... "65535".
const QString& SharedWhole(quint16 n);
// The empty text, for the program's life.
const QString& SharedEmpty();

// Index of the first entry equal to text, letter case ignored; -1 when none.
int IndexOfName(const QStringList& names, const QString& text);

}  // namespace ValueText
