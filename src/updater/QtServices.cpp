/*
 * Adapts the wizard's dialog, keyboard and resource services to Qt and the platform layer,
 * converting between std::string and QString on each call.
 */
#include "updater/QtServices.h"

#include "platform/Dialogs.h"
#include "platform/Resources.h"
#include "updater/FileTypes1.h"

#include <QDir>
#include <QGuiApplication>

namespace Flashwell {

void QtDialogs::Message(const std::string& text) { Platform::dialogs().Message(QString::fromStdString(text)); }

std::string QtDialogs::OpenFirmware(const std::string& typeName, const std::string& extension) {
  const FileType* type = FileTypes1::OFirmware();
  // Uses the firmware type's own filter when FileTypes1 gives one, else builds one such as
  // "Firmware (*.bin)" from the name and an extension ".bin".
  const QString filter = type ? type->Filter()
                              : QString::fromStdString(typeName) + " (*" + QString::fromStdString(extension) + ")";
  return Platform::dialogs().OpenFile(filter).toStdString();
}

bool QtKeyboard::ShiftKey() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

std::string QtResources::Child(const std::string& name) {
  return QDir(Platform::ResourceFolder()).filePath(QString::fromStdString(name)).toStdString();
}

}  // namespace Flashwell
