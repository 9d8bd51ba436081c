#include "updater/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <unistd.h>

namespace Flashwell {

namespace {
constexpr int kConnectMs = 1000;
constexpr const char* kAsk = "front\n";
constexpr const char* kShown = "shown\n";
}  // namespace

SingleInstance::SingleInstance(QString key, int answerMs, QObject* parent)
    : QObject(parent), key_(std::move(key)), answerMs_(answerMs) {}

QString SingleInstance::DefaultKey() {
  // In the user's own runtime folder where there is one, out of other users' reach.
  const QString name = "flashwell-" + QString::number(getuid());
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

bool SingleInstance::Claim() {
  const QDeadlineTimer deadline(answerMs_);
  for (;;) {
    QLocalSocket running;
    running.connectToServer(key_);
    if (!running.waitForConnected(kConnectMs)) break;
    running.write(kAsk);
    running.waitForBytesWritten(kConnectMs);
    while (!running.canReadLine() && running.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
      running.waitForReadyRead(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 1)));
    answered_ = running.canReadLine() && running.readLine() == kShown;
    if (answered_ || deadline.hasExpired()) return false;
    // It hung up without an answer: a copy that is ending. Once it has gone, this one runs.
    QThread::msleep(50);
  }
  // Nobody answers: a socket left behind by a copy that did not end cleanly is stale.
  QLocalServer::removeServer(key_);
  Listen();
  return true;
}

void SingleInstance::Listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* caller = server_->nextPendingConnection()) {
      connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
      connect(caller, &QLocalSocket::readyRead, caller, [this, caller] {
        if (!caller->canReadLine() || caller->readLine() != kAsk) return;
        if (front_ && front_()) caller->write(kShown);
        caller->disconnectFromServer();
      });
    }
  });
  // A copy that cannot listen still runs, as the only one it knows of.
  server_->listen(key_);
}

}  // namespace Flashwell
