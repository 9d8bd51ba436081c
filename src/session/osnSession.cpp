#include "session/osnSession.h"

#include "platform/DebugLog.h"
#include "session/Globals.h"
#include "session/SessionView.h"

#include <QFile>
#include <QFileInfo>

std::vector<SessionPtr> osnSession::UndoBuffer;

namespace {
std::function<void()>& repairHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

osnSession::osnSession() : Raw(20, '\0') {}

osnSession::osnSession(QByteArray block) : Raw(std::move(block)) {
  Header = std::make_unique<osnHeader>(*this);
  const quint16 count = Header->Value(0);
  Segments.reserve(count);
  for (quint16 i = 0; i < Header->Value(0); ++i) Segments.emplace_back(*this, i);
}

quint16 osnSession::HeaderWord(quint8 i) const { return WordAt(2ull * i).value_or(0); }

std::optional<quint64> osnSession::SegsStart() const {
  const quint16 first = HeaderWord(1);
  if (first == 0) return std::nullopt;
  return quint64{first} - 1;
}

qint64 osnSession::SegLength() const {
  const quint16 version = HeaderWord(3);
  if (version < 2) return 7;
  if (version == 2) return 12;
  return 0;
}

qint64 osnSession::FieldsPerSeg() const {
  const quint16 version = HeaderWord(3);
  if (version < 2) return 10;
  if (version == 2) return 20;
  return 0;
}

quint32 osnSession::CalcSessTime() const {
  quint32 total = 0;
  const size_t count = std::min<size_t>(HeaderWord(0), Segments.size());
  for (size_t i = 0; i < count; ++i) total += Segments[i].Value(SegTime);
  return total / 100;
}

std::optional<quint64> osnSession::SegmentStartWord(qint64 n) const {
  const std::optional<quint64> start = SegsStart();
  if (!start || n < 0) return std::nullopt;
  quint64 offset = 0;
  if (__builtin_mul_overflow(static_cast<quint64>(SegLength()), static_cast<quint64>(n), &offset)) return std::nullopt;
  if (__builtin_add_overflow(offset, *start, &offset)) return std::nullopt;
  return offset;
}

std::optional<quint16> osnSession::WordAt(quint64 byteOffset) const {
  const auto size = static_cast<quint64>(Raw.size());
  if (size < 2 || byteOffset > size - 2) return std::nullopt;
  const auto* p = reinterpret_cast<const uchar*>(Raw.constData()) + byteOffset;
  return static_cast<quint16>(p[0] | (p[1] << 8));
}

bool osnSession::SetWordAt(quint64 byteOffset, quint16 value) {
  const auto size = static_cast<quint64>(Raw.size());
  if (size < 2 || byteOffset > size - 2) return false;
  auto* p = reinterpret_cast<uchar*>(Raw.data()) + byteOffset;
  p[0] = static_cast<uchar>(value & 0xFF);
  p[1] = static_cast<uchar>(value >> 8);
  return true;
}

void osnSession::FixAndReload() {
  if (repairHandler()) repairHandler()();
}

void osnSession::SetRepairHandler(std::function<void()> handler) { repairHandler() = std::move(handler); }

bool osnSession::Load(const QString& path, QString* error) {
  SessionView& view = Globals::View();
  view.CancelEditing();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = file.errorString();
    return false;
  }
  file.close();
  auto session = std::make_shared<osnSession>(std::move(bytes));
  session->FilePath = path;
  Globals::CurSession = session;
  view.FillTable(*session);
  view.Initialize();
  Platform::DebugLog("File '" + QFileInfo(path).fileName() + "' successfully loaded.");
  view.SetContentsChanged(false);
  return true;
}
