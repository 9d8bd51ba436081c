#include "session/ValueText.h"

#include "session/Currency.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace ValueText {

namespace {
thread_local QChar pinnedPoint;  // null while no pin is alive

// Digits of v, least significant first, into the end of buf; returns the count.
int PutDigits(char16_t* end, uint64_t v) {
  int n = 0;
  do {
    *--end = char16_t(u'0' + v % 10);
    v /= 10;
    ++n;
  } while (v != 0);
  return n;
}

QString FormatPercentText(int64_t pct) {
  char16_t buf[24];
  char16_t* const end = buf + 23;
  *end = u'%';
  const bool negative = pct < 0;
  const int digits = PutDigits(end, negative ? 0 - static_cast<uint64_t>(pct) : static_cast<uint64_t>(pct));
  char16_t* start = end - digits;
  if (negative) *--start = u'-';
  return QString(reinterpret_cast<const QChar*>(start), end + 1 - start);
}

// Texts made once and never freed: tables of 65,536 lazily made entries, kept in
// blocks of 256 that are made when a value of theirs is first asked for.
class TextTable {
 public:
  QString& operator[](quint16 v) {
    std::unique_ptr<QString[]>& block = blocks_[v >> 8];
    if (!block) block.reset(new QString[256]);
    return block[v & 0xFF];
  }

 private:
  std::array<std::unique_ptr<QString[]>, 256> blocks_;
};

bool OnMainThread() {
  // Asked for every text a table or a chart shows: each thread asks the toolkit
  // once the application exists, whose thread never changes.
  thread_local signed char known = -1;
  if (known >= 0) return known != 0;
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app) return true;
  known = QThread::currentThread() == app->thread() ? 1 : 0;
  return known != 0;
}

// The hundredths texts of one decimal separator.
TextTable& HundredthsTable(QChar point) {
  struct Entry {
    QChar point;
    TextTable* table;
  };
  static std::vector<Entry>* tables = new std::vector<Entry>;
  for (const Entry& e : *tables)
    if (e.point == point) return *e.table;
  tables->push_back({point, new TextTable});
  return *tables->back().table;
}

const QString& Fresh(QString text) {
  thread_local QString scratch;
  scratch = std::move(text);
  return scratch;
}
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
  return FormatPercentText((byteValue * 200 + 255) / 510);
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

const QString& SharedHundredths(quint16 hundredths) {
  if (!OnMainThread()) return Fresh(FormatHundredths(hundredths));
  const QChar point = DecimalPoint();
  QString& text = HundredthsTable(point)[hundredths];
  if (text.isNull()) text = Currency::FromHundredths(hundredths).Format(2, point);
  return text;
}

const QString& SharedPercent(quint16 byteValue) {
  if (byteValue > 255 || !OnMainThread()) return Fresh(FormatPercent(byteValue));
  static QString* texts = new QString[256];
  QString& text = texts[byteValue];
  if (text.isNull()) {
    // Byte values that name the same percentage share its text.
    const int64_t pct = (int64_t{byteValue} * 200 + 255) / 510;
    const int first = static_cast<int>((pct * 510 - 255 + 199) / 200);  // smallest byte of pct
    QString& shared = texts[std::max(first, 0)];
    if (shared.isNull()) shared = FormatPercent(std::max(first, 0));
    text = shared;
  }
  return text;
}

const QString& SharedWhole(quint16 n) {
  if (!OnMainThread()) return Fresh(QString::number(n));
  static TextTable* table = new TextTable;
  QString& text = (*table)[n];
  if (text.isNull()) text = QString::number(n);
  return text;
}

const QString& SharedEmpty() {
  static const QString* empty = new QString;
  return *empty;
}

int IndexOfName(const QStringList& names, const QString& text) {
  for (int i = 0; i < names.size(); ++i) {
    if (names[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

}  // namespace ValueText
