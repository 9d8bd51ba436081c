#pragma once

#include "FakeView.h"
#include "session/Globals.h"

#include <memory>

// A table of texts that keeps, as the main window's table does, what each row
// carries: the segment of the session it was filled from or rebuilt into, and the
// columns whose texts were written since. Edits go through Write, Move, Copy and
// Erase, which keep both in step with the rows.
class TrackingView : public FakeView {
 public:
  void FillTable(const osnSession& s) override {
    FakeView::FillTable(s);
    Carry(Globals::CurSession.get() == &s ? Globals::CurSession : SessionPtr());
  }
  void SetCellText(int r, int c, const QString& t) override {
    if (rows[size_t(r)][c] != t) sources[size_t(r)].writtenColumns |= quint32{1} << c;
    FakeView::SetCellText(r, c, t);
  }
  void InsertRow(int r, int like) override {
    const RowSource carried = sources[size_t(like)];
    FakeView::InsertRow(r, like);
    sources.insert(sources.begin() + r, carried);
  }
  RowSource SourceOfRow(int r, const SessionPtr& s) const override {
    return s && s == source.lock() ? sources[size_t(r)] : RowSource{};
  }
  void NoteRebuilt(const SessionPtr& s) override { Carry(s); }

  void Write(int r, int c, const QString& t) { SetCellText(r, c, t); }
  // Moves row from to index to (counted after it left its place).
  void Move(int from, int to) {
    const QStringList texts = rows[size_t(from)];
    const RowSource carried = sources[size_t(from)];
    Erase(from, 1);
    rows.insert(rows.begin() + to, texts);
    sources.insert(sources.begin() + to, carried);
  }
  // A copy of row from in front of row at, segment number and all.
  void Copy(int from, int at) {
    const QStringList texts = rows[size_t(from)];
    InsertRow(at, from);
    rows[size_t(at)] = texts;
  }
  void Erase(int at, int n) {
    rows.erase(rows.begin() + at, rows.begin() + at + n);
    sources.erase(sources.begin() + at, sources.begin() + at + n);
  }

  std::vector<RowSource> sources;
  std::weak_ptr<osnSession> source;

 protected:
  // Row i carries segment i of s (nothing for a null s), with nothing written.
  void Carry(const SessionPtr& s) {
    source = s;
    sources.assign(rows.size(), RowSource{});
    if (s)
      for (size_t i = 0; i < rows.size(); ++i) sources[i].segment = qint64(i);
  }
};
