#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace Flashwell {

// Keeps Flashwell to one running copy per user. Two wizards at once could both
// empty and write the same device volume and leave a broken image on it; a later
// start therefore asks the running copy to come to the front and then ends. The
// running copy answers once its window is in front; a later start that gets no
// answer (the running copy is stuck, or has no window left) knows it, so that it can
// say so instead of ending without a word.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // Brings the running copy's window to the front; false when it has none.
  using Front = std::function<bool()>;
  // answerMs: how long a later start waits for the running copy's answer.
  explicit SingleInstance(QString key, int answerMs = 5000, QObject* parent = nullptr);

  // True when no other copy runs under the key: this one then answers later starts
  // through the function set with OnFront. False when a copy runs; Answered tells
  // whether it came to the front.
  bool Claim();
  bool Answered() const { return answered_; }
  void OnFront(Front front) { front_ = std::move(front); }

  // The key of the current user's Flashwell.
  static QString DefaultKey();

 private:
  void Listen();
  QString key_;
  int answerMs_;
  bool answered_ = false;
  Front front_;
  QLocalServer* server_ = nullptr;
};

}  // namespace Flashwell
