// Drives the editing road with arbitrary input: builds a session from the input's
// first bytes, fills a table of texts from it as the main window does, then applies
// the edits the rest of the input names (cell texts, header choices, row inserts,
// deletes and moves, column moves, splits, rebuilds, undo) and checks after each
// rebuild and undo what must hold:
// - the image is exactly as long as the layout says for the rows the table holds,
//   and its segment count is the number of rows;
// - every byte the rebuild added beyond the old image is zero, unless a field or a
//   header choice the rebuild wrote covers it;
// - a field of a row that carries a segment of the replaced session, and whose text
//   nobody wrote since, keeps that segment's stored value (the first segment's time
//   aside), wherever the row was moved or copied and whatever the layout;
// - a rebuild of a table that nobody edited since it was filled changes no byte
//   but those the rebuild owns (count, length, the first segment's time of 0);
// - a second rebuild with nothing edited in between changes nothing;
// - the replaced session is kept, unchanged, exactly when the bytes changed, and an
//   undo gives back the exact bytes of the snapshot it restores.
//
// Input: a 16-bit little-endian image length, the image, then one edit per group
// of bytes. Short reads give zeros.
#include "EditOracle.h"
#include "TrackingView.h"
#include "platform/DebugLog.h"
#include "session/Globals.h"
#include "session/osnSession.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

#ifndef LUMA_FUZZ_CHECK_ZERO_FILL
#define LUMA_FUZZ_CHECK_ZERO_FILL 1  // bytes a rebuild adds are zero
#endif
#ifndef LUMA_FUZZ_CHECK_KEPT_HEADER_WORDS
#define LUMA_FUZZ_CHECK_KEPT_HEADER_WORDS 1  // a header pop-up with no selection keeps its word
#endif

namespace {

constexpr int kMaxRows = 16;     // rows the harness fills or adds; the session may claim more
constexpr int kMaxEdits = 16;    // edits applied per input
constexpr int kMaxImage = 2048;  // bytes of session image taken from the input
// A first segment word far out makes every rebuild copy, grow and compare an image
// of up to 128 KiB; past this size the harness stops editing after the first rebuild.
constexpr qsizetype kLargeImage = 16384;

[[noreturn]] void Fail(const char* what, int edit) {
  std::fprintf(stderr, "edit_fuzz: %s (after edit %d)\n", what, edit);
  std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  QByteArray Bytes(size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    QByteArray out(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(n));
    at_ += n;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The main window as the session model sees it: every column shows, and is read
// as, the field its setting names; each row carries the segment it was filled from
// or rebuilt into; the header pop-ups follow the current session each time the
// modified flag is set, with no selection for a word their lists lack.
class EditView : public TrackingView {
 public:
  void FillTable(const osnSession& s) override {
    rows.clear();
    const int fields = static_cast<int>(s.FieldsPerSeg());
    const size_t n = std::min<size_t>(s.Segments.size(), kMaxRows);
    for (size_t i = 0; i < n; ++i) {
      const osnSegment& seg = s.Segments[i];
      QStringList row(21);
      row[0] = QString::number(i);
      for (int c = 1; c < 21; ++c) {
        const int f = fieldOfColumn[static_cast<size_t>(c)];
        if (f >= 0 && f < fields) row[c] = seg.ValAsString(static_cast<quint8>(f));
      }
      rows.push_back(row);
    }
    filledWhole = n == s.Segments.size();
    Carry(Globals::CurSession.get() == &s ? Globals::CurSession : SessionPtr());
  }
  void SetContentsChanged(bool m) override {
    FakeView::SetContentsChanged(m);
    const SessionPtr& s = Globals::CurSession;
    if (!s || !s->Header) return;
    const quint16 version = s->Header->Value(osnHeader::FormatVersion);
    choices[VersionChoice] = version == 1 ? 0 : version == 2 ? 1 : -1;
    const quint16 ccm = s->Header->Value(osnHeader::CCM), gcs = s->Header->Value(osnHeader::GCS);
    choices[ColourModeChoice] = ccm < osnHeader::CCMNames.size() ? ccm : -1;
    choices[ColourSetChoice] = gcs < osnHeader::GCSNames.size() ? gcs : -1;
  }
  bool filledWhole = false;
};

#if LUMA_FUZZ_CHECK_ZERO_FILL
// What a text stores in field k of a segment where the field held `held`.
uint16_t StoredFromText(int k, const QString& text, uint16_t held) {
  static osnSession scratch([] {
    QByteArray image(2 * (6 + 12), '\0');
    EditOracle::SetWord(image, 0, 1);  // one version-2 segment after the six header words
    EditOracle::SetWord(image, 2, 7);
    EditOracle::SetWord(image, 6, 2);
    return image;
  }());
  std::fill(scratch.Raw.begin() + 12, scratch.Raw.end(), '\0');
  osnSegment::PutAt(reinterpret_cast<uchar*>(scratch.Raw.data()) + 12, static_cast<quint8>(k), held);
  scratch.Segments[0].SetValAsString(static_cast<quint8>(k), text);
  return scratch.Segments[0].Value(static_cast<quint8>(k));
}
#endif

const char* const kNumberTexts[] = {
    "",       "0",       "0.00",  "655.35", "655.36", "-1",   "-0.1",     "100%",  "101%",  "-5",
    "12.345", "12.3",    "0.005", "1e3",    " 7",     "+3",   ".5",       "5.",    "1,5",   "nan",
    "inf",    "255",     "256",   "65535",  "65536",  "99.5", "4294967296", "18446744073709551616",
    "9223372036854775807", "-9223372036854775808", "50%",  "0.01", "1.#INF", "0x10",
};

QString NameText(uint8_t pick) {
  const QStringList& list = (pick & 3) == 0   ? osnSegment::WFNames
                            : (pick & 3) == 1 ? osnSegment::CSNames
                                              : osnHeader::CCMNames;
  QString name = list[(pick >> 2) % list.size()];
  return (pick & 0x80) ? name.toUpper() : name;
}

class Run {
 public:
  explicit Run(Input& in) : in_(in) {}

  void Start() {
    osnSession::UndoBuffer.clear();
    const uint16_t length = std::min<uint16_t>(in_.Word(), kMaxImage);
    auto s = std::make_shared<osnSession>(in_.Bytes(length));
    Globals::CurSession = s;
    view_.FillTable(*s);
    view_.SetContentsChanged(false);
    unedited_ = view_.filledWhole;
    Rebuild();
  }

  void Edit() {
    ++edit_;
    const uint8_t op = in_.Byte();
    const int rows = view_.RowCount();
    switch (op % 12) {
      case 0:
      case 1:
        if (rows > 0) SetCell(in_.Byte() % rows, in_.Byte() % 21);
        break;
      case 2:
        view_.choices[SessionView::VersionChoice] = in_.Byte() % 3 - 1;
        break;
      case 3:
        view_.choices[SessionView::ColourModeChoice] = in_.Byte() % 5 - 1;
        break;
      case 4:
        view_.choices[SessionView::ColourSetChoice] = in_.Byte() % 18 - 1;
        break;
      case 5:  // a row added or copied, or an empty one
        if (rows < kMaxRows) {
          const int at = in_.Byte() % (rows + 1);
          const uint8_t from = in_.Byte();
          if (rows > 0 && from < 0x80) {
            view_.Copy(from % rows, at);
          } else {
            view_.rows.insert(view_.rows.begin() + at, QStringList(21));
            view_.sources.insert(view_.sources.begin() + at, SessionView::RowSource{});
          }
        }
        break;
      case 6:  // rows deleted
        if (rows > 0) {
          const int at = in_.Byte() % rows;
          view_.Erase(at, std::min(rows - at, in_.Byte() % 4 + 1));
        }
        break;
      case 7:  // a row dragged
        if (rows > 1) {
          const int from = in_.Byte() % rows;
          view_.Move(from, in_.Byte() % rows);
        }
        break;
      case 8:  // rows split, then one rebuild
        for (int n = in_.Byte() % 3 + 1; n > 0 && view_.RowCount() < kMaxRows && view_.RowCount() > 0; --n)
          Globals::CurSession->SplitSegment(in_.Byte() % view_.RowCount(), view_);
        break;
      case 9:  // a column dragged to another place: it takes its texts along
        MoveColumn(in_.Byte() % 20 + 1, in_.Byte() % 20 + 1);
        return;
      case 10:
        Undo();
        return;
      case 11:  // a rebuild without an edit, as the detail window's commit makes
        Rebuild();
        return;
    }
    unedited_ = false;
    rebuiltSinceEdit_ = false;
    Rebuild();
  }

  bool Done() const { return in_.Done() || edit_ >= kMaxEdits || Globals::CurSession->Raw.size() > kLargeImage; }

 private:
  void SetCell(int row, int column) {
    const uint8_t kind = in_.Byte();
    QString text;
    switch (kind % 4) {
      case 0: text = QString::fromUtf8(in_.Bytes(in_.Byte() % 17)); break;
      case 1: text = QString::fromLatin1(kNumberTexts[in_.Byte() % std::size(kNumberTexts)]); break;
      case 2: text = NameText(in_.Byte()); break;
      default: {
        const int rows = view_.RowCount();
        text = view_.CellText(in_.Byte() % rows, in_.Byte() % 21);
      }
    }
    view_.SetCellText(row, column, text);
  }

  void MoveColumn(int from, int to) {
    std::vector<int>& fields = view_.fieldOfColumn;
    const int field = fields[static_cast<size_t>(from)];
    fields.erase(fields.begin() + from);
    fields.insert(fields.begin() + to, field);
    for (QStringList& row : view_.rows) row.move(from, to);
    // The marks of written texts go with the texts.
    for (SessionView::RowSource& source : view_.sources) {
      std::vector<bool> bits(21);
      for (int c = 0; c < 21; ++c) bits[static_cast<size_t>(c)] = (source.writtenColumns >> c) & 1u;
      const bool moved = bits[static_cast<size_t>(from)];
      bits.erase(bits.begin() + from);
      bits.insert(bits.begin() + to, moved);
      source.writtenColumns = 0;
      for (int c = 0; c < 21; ++c) source.writtenColumns |= quint32{bits[static_cast<size_t>(c)]} << c;
    }
  }

  // The value of field k in the segment of the replaced image old that row carries,
  // when it carries one the image holds whole and both layouts have the field.
  std::optional<uint16_t> CarriedValue(const QByteArray& old, const std::vector<SessionView::RowSource>& sources,
                                       int row, int k, int newFields) const {
    const SessionView::RowSource& source = sources[static_cast<size_t>(row)];
    const uint64_t start = EditOracle::Word(old, 2).value_or(0) - 1ull;
    const uint16_t version = EditOracle::Word(old, 6).value_or(0);
    const auto words = static_cast<uint64_t>(EditOracle::SegmentWords(version));
    const uint64_t oldWords = static_cast<uint64_t>(old.size()) / 2;
    const uint64_t whole =
        words > 0 && oldWords > start ? std::min<uint64_t>(EditOracle::Word(old, 0).value_or(0), (oldWords - start) / words) : 0;
    if (source.segment < 0 || static_cast<uint64_t>(source.segment) >= whole || k >= EditOracle::SegmentFields(version) ||
        k >= newFields)
      return std::nullopt;
    const uint64_t at = 2 * (start + words * static_cast<uint64_t>(source.segment)) + static_cast<uint64_t>(EditOracle::FieldByte(k));
    const uint16_t word = EditOracle::Word(old, at & ~1ull).value_or(0);
    return k < 4 ? word : (k & 1) ? (word & 0xFF) : (word >> 8);
  }
  // Whether the text of field k in row was written since the row was filled or rebuilt.
  bool Written(const std::vector<SessionView::RowSource>& sources, int row, int k) const {
    const int column = view_.ColumnOfField(k);
    return column >= 0 && ((sources[static_cast<size_t>(row)].writtenColumns >> column) & 1u);
  }

  void Rebuild() {
    const SessionPtr before = Globals::CurSession;
    const QByteArray old = before->Raw;  // shares the bytes: a write into the old session would show
    const size_t snapshots = osnSession::UndoBuffer.size();
    const int choices[3] = {view_.choices[0], view_.choices[1], view_.choices[2]};
    const bool unedited = unedited_, again = rebuiltSinceEdit_;
    unedited_ = false;
    rebuiltSinceEdit_ = true;
    std::vector<SessionView::RowSource> sources(static_cast<size_t>(view_.RowCount()));
    for (int r = 0; r < view_.RowCount(); ++r) sources[static_cast<size_t>(r)] = view_.SourceOfRow(r, before);
    osnSession::Update(view_);
    const SessionPtr after = Globals::CurSession;
    if (after == before) {
      // Only a session whose segments have no layout apart from the six header
      // words is left as it is.
      const bool layoutKnown = EditOracle::Word(old, 2).value_or(0) > 6 && EditOracle::Word(old, 6).value_or(0) <= 2;
      if (layoutKnown || osnSession::UndoBuffer.size() != snapshots) Fail("rebuild skipped", edit_);
      return;
    }
    if (before->Raw != old) Fail("the replaced session changed", edit_);
    const bool changed = after->Raw != old;
    if (osnSession::UndoBuffer.size() != snapshots + (changed ? 1 : 0)) Fail("snapshot kept or dropped wrongly", edit_);
    if (changed) {
      if (osnSession::UndoBuffer.back() != before) Fail("the snapshot is not the replaced session", edit_);
      shadow_.push_back(old);
    }
    // Segments that begin inside the header words (a first segment word below 7)
    // would write into the header: such a session is only viewed, never rebuilt.
    // Nothing more is asked of a session that grew while added bytes are not
    // checked to be zero.
    const uint64_t start = EditOracle::Word(old, 2).value_or(0) - 1ull;
    if (start < 6) Fail("a session whose segments begin inside the header was rebuilt", edit_);
    const bool grew = after->Raw.size() > old.size();
    trusted_ = trusted_ && (LUMA_FUZZ_CHECK_ZERO_FILL || !grew);
    if (!trusted_) return;
    if (again && changed) Fail("a second rebuild with no edit changed bytes", edit_);

    const auto rows = static_cast<uint64_t>(view_.RowCount());
    const uint64_t words = static_cast<uint64_t>(EditOracle::SegmentWords(EditOracle::Word(after->Raw, 6).value_or(0)));
    if (static_cast<uint64_t>(after->Raw.size()) != 2 * (start + words * rows)) Fail("image length is not the layout's", edit_);
    if (EditOracle::Word(after->Raw, 0).value_or(0) != rows) Fail("segment count is not the row count", edit_);
#if LUMA_FUZZ_CHECK_ZERO_FILL
    const int newFields = EditOracle::SegmentFields(EditOracle::Word(after->Raw, 6).value_or(0));
    const auto wrong = EditOracle::WrongAddedByte(
        old, after->Raw, start,
        [&](int row, int field) {
          if (row == 0 && field == 0) return uint16_t{0};
          const auto carried = CarriedValue(old, sources, row, field, newFields);
          const int column = view_.ColumnOfField(field);
          if ((carried && !Written(sources, row, field)) || column < 0) return carried.value_or(0);
          return StoredFromText(field, view_.CellText(row, column), carried.value_or(0));
        },
        [&](int word) {
          const int choice = choices[word - 3];
          return static_cast<uint16_t>(word == 3 ? choice + 1 : choice);
        });
    if (wrong) Fail("an added byte holds neither zero nor what a field or choice wrote", edit_);
#endif
    {
      const int fields = EditOracle::SegmentFields(EditOracle::Word(after->Raw, 6).value_or(0));
      const uint64_t segmentBytes = 2ull * static_cast<uint64_t>(EditOracle::SegmentWords(EditOracle::Word(after->Raw, 6).value_or(0)));
      for (int row = 0; static_cast<uint64_t>(row) < rows; ++row)
        for (int k = 0; k < fields; ++k) {
          const auto carried = CarriedValue(old, sources, row, k, fields);
          if (!carried || Written(sources, row, k) || (row == 0 && k == 0)) continue;
          const uint64_t at = 2 * start + segmentBytes * static_cast<uint64_t>(row) + static_cast<uint64_t>(EditOracle::FieldByte(k));
          const uint16_t word = EditOracle::Word(after->Raw, at & ~1ull).value_or(0);
          if ((k < 4 ? word : (k & 1) ? (word & 0xFF) : (word >> 8)) != *carried)
            Fail("a field nobody wrote lost the value its row carries", edit_);
        }
    }
    const bool choicesKnown = choices[0] >= 0 && choices[1] >= 0 && choices[2] >= 0;
    if (unedited && old.size() >= 12 && (choicesKnown || LUMA_FUZZ_CHECK_KEPT_HEADER_WORDS) &&
        after->Raw != EditOracle::UneditedRebuild(old, rows))
      Fail("a rebuild of an unedited table changed a byte the rebuild does not own", edit_);
  }

  void Undo() {
    const SessionPtr before = Globals::CurSession;
    if (osnSession::UndoBuffer.size() != shadow_.size()) Fail("undo buffer and snapshots disagree", edit_);
    osnSession::Undo(view_);
    if (shadow_.empty()) {
      if (Globals::CurSession != before) Fail("undo with nothing to undo changed the session", edit_);
      return;
    }
    if (Globals::CurSession->Raw != shadow_.back()) Fail("undo did not give back the snapshot's bytes", edit_);
    shadow_.pop_back();
    unedited_ = view_.filledWhole;
    rebuiltSinceEdit_ = false;
  }

  Input& in_;
  EditView view_;
  std::vector<QByteArray> shadow_;  // the bytes each snapshot had when it was replaced
  bool unedited_ = false;           // the table holds what the last fill gave, whole
  bool rebuiltSinceEdit_ = false;   // a rebuild ran and nothing was edited since
  bool trusted_ = true;             // every rebuild so far had a layout and was checked whole
  int edit_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    Platform::SetLogSink([](const QString&) {});  // the rebuild's notes are not read here
    return true;
  }();
  (void)quiet;
  osnSession::SetRepairHandler([] {});
  Input in(data, size);
  {
    Run run(in);
    run.Start();
    while (!run.Done()) run.Edit();
  }
  Globals::CurSession.reset();
  osnSession::UndoBuffer.clear();
  return 0;
}
