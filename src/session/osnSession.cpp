#include "session/osnSession.h"

#include "platform/DebugLog.h"
#include "platform/NativeFiles.h"
#include "session/Globals.h"
#include "session/SessionView.h"
#include "session/ValueText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

std::vector<SessionPtr> osnSession::UndoBuffer;
QByteArray osnSession::FileImage;

bool osnSession::DiffersFromFile(const osnSession& s) {
  // The image read or written shares its bytes with the session until one changes.
  if (s.Raw.constData() == FileImage.constData() && s.Raw.size() == FileImage.size()) return false;
  return s.Raw != FileImage;
}

namespace {
std::function<void()>& repairHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

osnSession::osnSession() : Raw(20, '\0') {}

osnSession::osnSession(QByteArray block) : Raw(std::move(block)) {
  Header = std::make_unique<osnHeader>(*this);
  Segments.resize(Header->Value(osnHeader::SegCount));
}

quint16 osnSession::HeaderWord(quint8 i) const { return WordAt(2ull * i).value_or(0); }

std::optional<quint64> osnSession::SegsStart() const {
  const quint16 first = HeaderWord(osnHeader::FirstSegWord);
  if (first == 0) return std::nullopt;
  return quint64{first} - 1;
}

qint64 osnSession::SegLength() const {
  const quint16 version = HeaderWord(osnHeader::FormatVersion);
  if (version < 2) return 7;
  if (version == 2) return 12;
  return 0;
}

qint64 osnSession::FieldsPerSeg() const {
  const quint16 version = HeaderWord(osnHeader::FormatVersion);
  if (version < 2) return 10;
  if (version == 2) return 20;
  return 0;
}

quint32 osnSession::CalcSessTime() const {
  quint32 total = 0;
  const size_t count = std::min<size_t>(HeaderWord(osnHeader::SegCount), Segments.size());
  // Read through passing views, so that the list keeps no view for this: a session
  // kept for undo then holds its image and little else.
  auto& self = const_cast<osnSession&>(*this);
  for (size_t i = 0; i < count; ++i) total += osnSegment(self, static_cast<qint64>(i)).Value(SegTime);
  return total / 100;
}

bool osnSession::LayoutKnown() const {
  return Header && HeaderWord(osnHeader::FirstSegWord) > HeaderWords && HeaderWord(osnHeader::FormatVersion) <= 2;
}

QString osnSession::ViewOnlyReason() const {
  if (LayoutKnown()) return QString();
  QString why;
  const quint16 first = HeaderWord(osnHeader::FirstSegWord);
  if (!Header || Raw.isEmpty())
    why = "The file is empty.";
  else if (first == 0)
    why = "Its header does not say where the segments begin (first segment word 0).";
  else if (first <= HeaderWords)
    why = "Its segments begin inside the header (first segment word " + QString::number(first) +
          "), so an edit would overwrite the header.";
  else
    why = "It is in format version " + QString::number(HeaderWord(osnHeader::FormatVersion)) +
          ", which this editor does not know.";
  return "This session is shown for viewing only and cannot be edited. " + why;
}

qint64 osnSession::WholeSegments() const {
  if (!LayoutKnown()) return 0;
  return static_cast<qint64>(std::min<quint64>(SegmentsInsideImage(), HeaderWord(osnHeader::SegCount)));
}

std::optional<quint64> osnSession::SegmentStartWord(qint64 n) const {
  const std::optional<quint64> start = SegsStart();
  if (!start || n < 0) return std::nullopt;
  quint64 offset = 0;
  if (__builtin_mul_overflow(static_cast<quint64>(SegLength()), static_cast<quint64>(n), &offset)) return std::nullopt;
  if (__builtin_add_overflow(offset, *start, &offset)) return std::nullopt;
  return offset;
}

size_t osnSession::SegmentsInsideImage() const {
  const std::optional<quint64> start = SegsStart();
  const auto length = static_cast<quint64>(SegLength());
  const quint64 words = static_cast<quint64>(Raw.size()) / 2;
  if (!start || length == 0 || *start > words) return 0;
  return static_cast<size_t>(std::min<quint64>((words - *start) / length, 65536));
}

void osnSession::FixAndReload() {
  if (repairHandler()) repairHandler()();
}

void osnSession::SetRepairHandler(std::function<void()> handler) { repairHandler() = std::move(handler); }

bool osnSession::Load(const QByteArray& path, SessionView& view, QString* error,
                      const std::optional<Platform::VolumeFileSystem>& volume) {
  view.CancelEditing();
  QFile file;
  const bool open = volume ? Platform::ReadFromDescriptor(file, Platform::OpenOnVolume(path, *volume, error), error)
                           : Platform::OpenForReading(file, path, error);
  if (!open) return false;
  const Platform::FileIdentity opened = Platform::IdentityOf(static_cast<int>(file.handle()), volume);
  const QString tooLarge = QStringLiteral("it is larger than 64 MiB, more than any session can be.");
  if (file.size() > MaxFileBytes) {  // the size the opened file has
    if (error) *error = tooLarge;
    return false;
  }
  // At most one byte more than allowed, should the file grow while it is read.
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(file.size()));
  char chunk[1 << 16];
  for (qint64 n = 1; n > 0 && bytes.size() <= MaxFileBytes;) {
    n = file.read(chunk, std::min<qint64>(sizeof chunk, MaxFileBytes + 1 - bytes.size()));
    if (n > 0) bytes.append(chunk, static_cast<qsizetype>(n));
  }
  if (bytes.size() > MaxFileBytes) {
    if (error) *error = tooLarge;
    return false;
  }
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = file.errorString();
    return false;
  }
  file.close();
  auto session = std::make_shared<osnSession>(std::move(bytes));
  session->FilePath = path;
  session->FileId = opened;
  Globals::CurSession = session;
  FileImage = session->Raw;
  // A session opened starts its own history: undo never reaches back into
  // another document, and nothing is highlighted as changed.
  UndoBuffer.clear();
  view.SetShowDiffs(false);
  view.FillTable(*session);
  view.Initialize();
  Platform::DebugLog("File '" + Platform::DisplayName(path) + "' successfully loaded.");
  view.SetContentsChanged(false);
  return true;
}

void osnSession::CommitEdit(SessionView& view, Diffs diffs) {
  if (diffs != Diffs::Keep) view.SetShowDiffs(diffs == Diffs::Show);
  Update(view);
}

void osnSession::Update(SessionView& view) {
  const SessionPtr old = Globals::CurSession;
  if (!old || !old->Header) return;
  if (!old->SegsStart()) {
    // Header word 1 places segment 0 nowhere; there is no layout to rebuild into.
    Platform::DebugLog("Session not rebuilt: its first segment word is 0.");
    return;
  }
  if (old->Header->Value(osnHeader::FirstSegWord) <= HeaderWords) {
    Platform::DebugLog("Session not rebuilt: its segments begin inside the header.");
    return;
  }
  if (!old->LayoutKnown()) {
    Platform::DebugLog("Session not rebuilt: its format version " +
                       QString::number(old->Header->Value(osnHeader::FormatVersion)) + " is not known.");
    return;
  }
  const int rows = view.RowCount();
  if (rows > MaxSegments) {
    // Header word 0 would wrap and the saved file would open with the wrong count.
    Platform::DebugLog("Session not rebuilt: " + QString::number(rows) + " rows are more than a session holds.");
    return;
  }
  view.ClearSelectedCells();
  view.FollowDecimalPoint();
  const ValueText::DecimalPointPin pin;  // one look at the number settings per rebuild
  auto s = std::make_shared<osnSession>(QByteArray(old->Raw.constData(), old->Raw.size()));
  Globals::CurSession = s;
  s->FilePath = old->FilePath;
  s->FileId = old->FileId;
  // A header cut short gets the words it lacks as zeros before the choices are
  // written, so that they land and the layout the image is sized for below is the
  // one it then has. A trailing odd byte belongs to no word: kept, it would become
  // half of the version or a colour word.
  constexpr qsizetype headerBytes = 12;
  if (s->Raw.size() < headerBytes) {
    s->Raw.truncate(s->Raw.size() & ~qsizetype{1});
    s->Raw.resize(headerBytes, '\0');
  }
  osnHeader& h = *s->Header;
  // A pop-up with nothing chosen (a word it has no row for) keeps the word as it is.
  auto choose = [&](quint8 word, SessionView::HeaderChoice which, int offset) {
    const int index = view.HeaderChoiceIndex(which);
    if (index >= 0) h.SetValue(word, static_cast<quint16>(index + offset));
  };
  choose(osnHeader::FormatVersion, SessionView::VersionChoice, 1);
  choose(osnHeader::CCM, SessionView::ColourModeChoice, 0);
  if (h.Value(osnHeader::CCM) != old->Header->Value(osnHeader::CCM) ||
      h.Value(osnHeader::FormatVersion) != old->Header->Value(osnHeader::FormatVersion))
    view.CancelEditing();
  choose(osnHeader::GCS, SessionView::ColourSetChoice, 0);

  // Bytes the new layout adds start at zero: nothing of the process's memory
  // may reach the file, whatever the field writes below leave untouched.
  const quint64 words = *s->SegsStart() + static_cast<quint64>(s->SegLength()) * static_cast<quint64>(rows);
  s->Raw.resize(static_cast<qsizetype>(words * 2), '\0');
  s->Segments.resize(static_cast<size_t>(rows));

  const int timeColumn = view.ColumnOfField(SegTime);
  if (rows > 0 && timeColumn >= 0) view.SetCellText(0, timeColumn, ValueText::FormatHundredths(0));

  // Each field takes its text from the column that shows it, and only fields the
  // new layout has are written, so no write lands in a neighbouring segment.
  const int fields = static_cast<int>(s->FieldsPerSeg());
  int columnOf[20];
  quint32 readFields = 0;
  for (int f = 0; f < fields; ++f) {
    columnOf[f] = view.ColumnOfField(f);
    if (columnOf[f] >= 0) readFields |= quint32{1} << f;
  }
  // A row that carries a segment of the old session gets that segment's stored
  // values, whatever its texts show; only the fields whose texts the user wrote
  // are then stored from the texts. Only old segments that lie whole in the old
  // image can be carried. Segments begin after the header words, in both images
  // at the same word, so a segment is its bytes alone.
  const auto oldWhole =
      static_cast<qint64>(std::min<size_t>(old->SegmentsInsideImage(), old->Header->Value(osnHeader::SegCount)));
  const bool sameLayout = s->SegLength() == old->SegLength();
  const int carriedFields = static_cast<int>(std::min(old->FieldsPerSeg(), s->FieldsPerSeg()));
  const quint32 carriedMask = (quint32{1} << carriedFields) - 1;
  const auto segBytes = static_cast<size_t>(2 * s->SegLength()), oldSegBytes = static_cast<size_t>(2 * old->SegLength());
  const auto segsAt = static_cast<size_t>(2 * *s->SegsStart());  // the same in both images
  for (int i = 0; i < rows; ++i) {
    view.SetCellText(i, 0, QString::number(i));
    const SessionView::RowSource source = view.SourceOfRow(i, old);
    quint32 fromText = readFields;
    if (source.segment >= 0 && source.segment < oldWhole) {
      const uchar* from = reinterpret_cast<const uchar*>(old->Raw.constData()) + segsAt +
                          oldSegBytes * static_cast<size_t>(source.segment);
      uchar* to = reinterpret_cast<uchar*>(s->Raw.data()) + segsAt + segBytes * static_cast<size_t>(i);
      if (!sameLayout) {
        for (int f = 0; f < carriedFields; ++f) osnSegment::PutAt(to, static_cast<quint8>(f), osnSegment::ValueAt(from, static_cast<quint8>(f)));
      } else if (source.segment != i) {
        std::memcpy(to, from, segBytes);
      }
      fromText &= ~carriedMask;
      if (source.writtenColumns != 0)
        for (int f = 0; f < carriedFields; ++f)
          if (columnOf[f] >= 0 && ((source.writtenColumns >> columnOf[f]) & 1u)) fromText |= quint32{1} << f;
    }
    if (fromText == 0) continue;
    osnSegment seg(*s, i);  // a passing view: the list makes its own only when asked
    for (int f = 0; f < fields; ++f)
      if ((fromText >> f) & 1u) seg.SetValAsString(static_cast<quint8>(f), view.CellText(i, columnOf[f]));
  }
  // The first segment starts at 0, whatever its row carried.
  if (rows > 0) osnSegment(*s, 0).SetValue(SegTime, 0);
  h.SetValue(osnHeader::SegCount, static_cast<quint16>(rows));
  h.SetValue(osnHeader::SessLength, static_cast<quint16>(s->CalcSessTime()));
  view.NoteRebuilt(s);
  // Segments laid out anew show what they now store, the fields a layout adds too.
  if (!sameLayout) view.ShowStoredTexts();

  if (s->Raw != old->Raw) {
    UndoBuffer.push_back(old);
    view.SetContentsChanged(DiffersFromFile(*s));
  }
}

bool osnSession::Undo(SessionView& view) {
  if (UndoBuffer.empty()) return true;
  view.CancelEditing();
  // The document stays the file it was last opened from or saved to: a snapshot
  // taken before a save under another name does not bring the old name back.
  const SessionPtr restored = UndoBuffer.back();
  if (Globals::CurSession) {
    restored->FilePath = Globals::CurSession->FilePath;
    restored->FileId = Globals::CurSession->FileId;
  }
  Globals::CurSession = restored;
  UndoBuffer.pop_back();
  view.SetShowDiffs(true);
  view.FillTable(*Globals::CurSession);
  view.SetContentsChanged(DiffersFromFile(*Globals::CurSession));
  return true;
}
