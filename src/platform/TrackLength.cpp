#include "platform/TrackLength.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>

namespace Platform {
namespace {
class TagLibReader final : public TrackLengthReader {
 public:
  std::optional<double> Seconds(const QString& path) override {
    const QByteArray name = QFile::encodeName(path);
    const TagLib::FileRef file(name.constData(), true, TagLib::AudioProperties::Average);
    // The library accepts some files that hold no audio at all; those have no sample rate.
    const TagLib::AudioProperties* audio = file.isNull() ? nullptr : file.audioProperties();
    if (!audio || audio->sampleRate() <= 0) return std::nullopt;
    return std::max(0, audio->lengthInMilliseconds()) / 1000.0;
  }
};
TrackLengthReader*& installed() {
  static TrackLengthReader* r = nullptr;
  return r;
}
}  // namespace

TrackLengthReader& trackLengths() {
  static TagLibReader real;
  return installed() ? *installed() : real;
}

void SetTrackLengthReader(TrackLengthReader* r) { installed() = r; }

std::optional<double> ParseAudioInfoOutput(const QString& output) {
  const qsizetype marker = output.indexOf(QLatin1String("----"));
  if (marker < 0) return std::nullopt;
  // The number starts after the four dashes and the one character that follows them.
  const qsizetype start = marker + 5;
  if (start > output.size()) return std::nullopt;
  const qsizetype end = output.indexOf(QLatin1String("sec"), start);
  if (end < 0) return std::nullopt;
  // Like a text-to-number conversion: the leading number, 0 when there is none.
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
  const QRegularExpressionMatch m = number.match(output.mid(start, end - start));
  if (!m.hasMatch()) return 0.0;
  return QLocale::c().toDouble(m.captured(1));
}

}  // namespace Platform
