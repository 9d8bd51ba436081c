#pragma once

#include "session/osnSegment.h"

#include <cstddef>
#include <deque>

class osnSession;

// The segment views of one session, in segment order: the view at position n has
// SegNum n. A view is no more than its session and its index, so views are made
// when first used. A damaged header that promises 65,535 segments beyond a tiny
// image costs nothing until those segments are read. Views live in a deque, so a
// reference to one stays valid while later ones are made.
class SegmentList {
 public:
  explicit SegmentList(osnSession& session) : session_(&session) {}
  SegmentList(const SegmentList&) = delete;
  SegmentList& operator=(const SegmentList&) = delete;

  using iterator = std::deque<osnSegment>::iterator;
  using const_iterator = std::deque<osnSegment>::const_iterator;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  osnSegment& operator[](size_t n) { return ViewAt(n); }
  const osnSegment& operator[](size_t n) const { return ViewAt(n); }
  osnSegment& back() { return ViewAt(count_ - 1); }
  const osnSegment& back() const { return ViewAt(count_ - 1); }

  iterator begin() { return MakeAll().begin(); }
  iterator end() { return MakeAll().end(); }
  const_iterator begin() const { return MakeAll().cbegin(); }
  const_iterator end() const { return MakeAll().cend(); }

  // Views cost nothing until used; nothing to reserve.
  void reserve(size_t) {}
  // Keeps the first n views, or adds views up to n.
  void resize(size_t n) {
    count_ = n;
    if (views_.size() > n) views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(n), views_.end());
  }
  // The view of segment n, at position n; the session must be the owner.
  void emplace_back(osnSession& session, qint64 segNum) {
    MakeAll().emplace_back(session, segNum);
    ++count_;
  }
  void clear() { resize(0); }

 private:
  osnSegment& ViewAt(size_t n) const {
    while (views_.size() <= n) views_.emplace_back(*session_, static_cast<qint64>(views_.size()));
    return views_[n];
  }
  // Every view, and no view past the count (an index beyond it, which callers
  // never pass, made one).
  std::deque<osnSegment>& MakeAll() const {
    if (count_ > 0) ViewAt(count_ - 1);
    if (views_.size() > count_) views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(count_), views_.end());
    return views_;
  }

  osnSession* session_;
  size_t count_ = 0;
  mutable std::deque<osnSegment> views_;
};
