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

// The number at the start of a value text, exactly: "12.50" -> 12.5, "40%" -> 40.
Currency ParseNumber(const QString& text);
// A number in a numeric column's text form, rounded half away from zero: two
// decimals ("0.00") for hundredths fields, whole percent ("0%") for the others.
QString FormatNumber(Currency number, bool hundredths);

// Index of the first entry equal to text, letter case ignored; -1 when none.
int IndexOfName(const QStringList& names, const QString& text);

}  // namespace ValueText
