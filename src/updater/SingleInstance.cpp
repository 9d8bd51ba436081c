#include "updater/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace Flashwell {

namespace {
constexpr int kAnswerMs = 1000;
}

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent), key_(std::move(key)) {}

QString SingleInstance::DefaultKey() {
  // In the user's own runtime folder where there is one, out of other users' reach.
  const QString name = "flashwell-" + QString::number(getuid());
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

bool SingleInstance::Claim() {
  {
    QLocalSocket running;
    running.connectToServer(key_);
    if (running.waitForConnected(kAnswerMs)) {
      running.write("front\n");
      running.waitForBytesWritten(kAnswerMs);
      running.disconnectFromServer();
      return false;
    }
  }
  // Nobody answers: a socket left behind by a copy that did not end cleanly is stale.
  QLocalServer::removeServer(key_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* caller = server_->nextPendingConnection()) {
      connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
      emit Activated();
    }
  });
  // A copy that cannot listen still runs, as the only one it knows of.
  server_->listen(key_);
  return true;
}

}  // namespace Flashwell
