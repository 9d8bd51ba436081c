#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace Flashwell {

// Keeps Flashwell to one running copy per user. Two wizards at once could both
// empty and write the same device volume and leave a broken image on it; a later
// start therefore asks the running copy to come to the front and then ends.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString key, QObject* parent = nullptr);

  // True when no other copy runs under the key: this one then answers later
  // starts. False when a running copy was asked to come to the front.
  bool Claim();

  // The key of the current user's Flashwell.
  static QString DefaultKey();

 signals:
  // A later start asked this copy to come to the front.
  void Activated();

 private:
  QString key_;
  QLocalServer* server_ = nullptr;
};

}  // namespace Flashwell
