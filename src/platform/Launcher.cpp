#include "platform/Launcher.h"

#include "platform/NativeFiles.h"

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
  // The opener takes its argument as text: a file URL where text cannot carry the path.
  return StartDetached(DefaultAppOpener(), {PathArgument(path)});
}

QString Launcher::DefaultAppOpener() { return QStringLiteral("xdg-open"); }

Launcher& launcher() {
  static RealLauncher real;
  return installed() ? *installed() : real;
}

void SetLauncher(Launcher* l) { installed() = l; }

}  // namespace Platform
