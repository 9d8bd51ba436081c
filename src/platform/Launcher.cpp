#include "platform/Launcher.h"

#include <QFile>
#include <QProcess>

namespace Platform {
namespace {
class RealLauncher final : public Launcher {
 public:
  bool StartDetached(const QString& program, const QStringList& arguments) override {
    return QProcess::startDetached(program, arguments);
  }
};
Launcher*& installed() {
  static Launcher* l = nullptr;
  return l;
}
}  // namespace

bool Launcher::OpenWithDefaultApp(const QByteArray& path) {
  // The opener takes its argument as text. A path that text cannot carry back
  // byte for byte goes as a file URL, whose escapes keep every byte.
  const QString text = QFile::decodeName(path);
  const QString argument = QFile::encodeName(text) == path
                               ? text
                               : QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
  return StartDetached(DefaultAppOpener(), {argument});
}

QString Launcher::DefaultAppOpener() {
#ifdef Q_OS_MACOS
  return QStringLiteral("open");
#else
  return QStringLiteral("xdg-open");
#endif
}

Launcher& launcher() {
  static RealLauncher real;
  return installed() ? *installed() : real;
}

void SetLauncher(Launcher* l) { installed() = l; }

}  // namespace Platform
