#pragma once

#include "platform/NativeFiles.h"
#include "platform/VolumeFileSystem.h"
#include "session/osnHeader.h"
#include "session/SegmentList.h"
#include "session/osnSegment.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class osnSession;
class SessionView;
using SessionPtr = std::shared_ptr<osnSession>;

// One session in memory: the whole file image with the header and segment views
// laid over it. Sessions are snapshots: an edit builds a new session from a copy.
class osnSession {
 public:
  // The empty session: 20 zero bytes, no header view, no segment views.
  osnSession();
  // A session over block; one segment view per segment the header promises.
  // Nothing is validated here; problems surface when a field is read.
  explicit osnSession(QByteArray block);
  osnSession(const osnSession&) = delete;
  osnSession& operator=(const osnSession&) = delete;

  QByteArray Raw;
  std::unique_ptr<osnHeader> Header;  // null for the empty session
  SegmentList Segments{*this};
  // The file the session was opened from or saved to, as the file system stores
  // its path (bytes, not necessarily UTF-8), so a save finds exactly that file.
  QByteArray FilePath;
  // Which file that was (and, for a session from the device, its volume): a save
  // to FilePath writes only while the name still stands for it.
  Platform::FileIdentity FileId;

  // Earlier sessions, oldest first; shared by all sessions.
  static std::vector<SessionPtr> UndoBuffer;
  // The bytes of the document's file as last opened or saved. The view's
  // modified flag says whether the current session differs from them, so an
  // undo back to what was saved is unmodified, and one past it is modified.
  static QByteArray FileImage;
  // The current session was just written to its file whole.
  static void NoteSaved(const osnSession& saved) { FileImage = saved.Raw; }
  static bool DiffersFromFile(const osnSession& s);

  // Header word 0 counts segments in 16 bits: no session holds more.
  static constexpr int MaxSegments = 65535;
  // The header words the editor reads and writes (count, first segment word,
  // length, version, colour mode, colour set); segments begin after them.
  static constexpr int HeaderWords = 6;

  // Word index where segment 0 begins (header word 1 minus 1); nothing when
  // header word 1 is 0, which places no segment anywhere in the image.
  std::optional<quint64> SegsStart() const;
  qint64 SegLength() const;
  qint64 FieldsPerSeg() const;
  quint32 CalcSessTime() const;

  // Whether the segments can be laid out apart from the header: a first segment
  // word that places segment 0 after the six header words, and a format version of
  // 2 or below. Only such a session is edited; any other is shown for viewing only
  // (segments that begin inside the header would have an edit of a field rewrite
  // a header word, the first segment word itself among them).
  bool LayoutKnown() const;
  // Why a session is shown for viewing only; empty when its layout is known.
  QString ViewOnlyReason() const;
  // How many of the promised segments the image holds whole (every word inside it).
  qint64 WholeSegments() const;
  // Number of leading segments that lie wholly inside the image (not above 65,536).
  size_t SegmentsInsideImage() const;

  // First word of segment n, overflow-checked; nothing when it cannot be computed.
  std::optional<quint64> SegmentStartWord(qint64 n) const;

  // Little-endian word at a byte offset; nothing unless both bytes lie inside Raw.
  std::optional<quint16> WordAt(quint64 byteOffset) const {
    const auto size = static_cast<quint64>(Raw.size());
    if (size < 2 || byteOffset > size - 2) return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(Raw.constData()) + byteOffset;
    return static_cast<quint16>(p[0] | (p[1] << 8));
  }
  // Writes only when both bytes lie inside Raw.
  bool SetWordAt(quint64 byteOffset, quint16 value) {
    const auto size = static_cast<quint64>(Raw.size());
    if (size < 2 || byteOffset > size - 2) return false;
    auto* p = reinterpret_cast<uchar*>(Raw.data()) + byteOffset;
    p[0] = static_cast<uchar>(value & 0xFF);
    p[1] = static_cast<uchar>(value >> 8);
    return true;
  }

  // Reads the file whole and makes it the current session, shown in the view,
  // with an undo history of its own and no change highlighting. A file that
  // cannot be read leaves the current session, the history and the view as they
  // were and returns false with the reason in *error. The path is given as the
  // file system stores it (bytes, not necessarily UTF-8). Only a regular file of
  // at most MaxFileBytes is read. With volume given, the file must lie on that
  // device volume's file system, and is read from the descriptor that was checked
  // so (Platform::OpenOnVolume).
  static bool Load(const QByteArray& path, SessionView& view, QString* error = nullptr,
                   const std::optional<Platform::VolumeFileSystem>& volume = std::nullopt);
  // The largest file taken as a session: far above the largest session the format
  // can describe (65,535 segments, under 3 MB).
  static constexpr qint64 MaxFileBytes = qint64(64) << 20;

  // How the table highlights the cells an edit changed: from this edit on, not at
  // all, or as it did before the edit.
  enum class Diffs { Show, Hide, Keep };
  // The one entry point of every edit, wherever it starts (in-cell editor, row
  // drag, paste, add, delete, split, header pop-ups, session length, detail
  // window). An edit travels:
  //   cell texts -> rebuild -> undo snapshot -> modified flag -> repaint
  // The edit has written the view's cell texts (or rows); CommitEdit sets the
  // highlighting and rebuilds the current session from the view (Update), which
  // keeps the replaced session as an undo snapshot and sets the view's modified
  // flag when the bytes changed; the flag's change refreshes the window and
  // repaints the table.
  static void CommitEdit(SessionView& view, Diffs diffs);

  // Rebuilds the current session from the view's table and header choices: a row
  // keeps the stored values of the segment it carries (see SessionView), and only
  // the fields whose texts the user wrote, or all of a row that carries nothing,
  // are stored from the texts. The rebuild owns the segment count, the session
  // length and the first segment's time of 0. Keeps the replaced session as an
  // undo snapshot when the bytes changed. A
  // header choice with nothing chosen keeps its word. Every byte the new layout
  // adds to the image starts at zero. A session whose layout is not known, or a
  // table of more rows than a session holds, is not rebuilt.
  static void Update(SessionView& view);
  // Makes the newest snapshot current again, under the current file path, and
  // refills the table.
  static bool Undo(SessionView& view);

  // Splits table row a (1 <= a < RowCount()) in two: inserts the first half as a
  // new row at a; the split row moves to a + 1. Both halves get half of its time;
  // the new row takes the mean of its neighbours in the other numeric columns and
  // the row above's names (and stored values) in the list columns. Writes cell
  // texts only: the caller rebuilds the session with Update once all its splits
  // are done.
  void SplitSegment(qint64 a, SessionView& view) const;

  // The repair path for a session whose header promises more than its image holds.
  // Started by a field read outside the image; does whatever the installed
  // repair handler does (nothing until one is installed).
  static void FixAndReload();
  static void SetRepairHandler(std::function<void()> handler);

 private:
  quint16 HeaderWord(quint8 i) const;

};
