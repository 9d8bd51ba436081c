#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace Platform {

// What the superblock on a block device ("/dev/sdb1") or in an image file says, read
// by probing it (without udev). Read is false when it cannot be read or holds no file
// system that can be told.
struct Superblock {
  bool Read = false;
  QString Type, Uuid, Label;
};
Superblock ReadSuperblock(const QString& device);

// What the file system on a block device carries: its superblock where the device can
// be read; else (a user without access to the device) the UUID under which the
// system's device manager links it in /dev/disk/by-uuid, with Type and Label empty.
// Nothing when neither tells.
std::optional<Superblock> FileSystemOnDevice(const QString& device);

// The node of the block device whose number device is ("/dev/sdb1"), as the system
// names it; nothing when no block device has that number (a file system of none, such
// as tmpfs or an overlay, whose number the kernel made up). The node itself may be
// missing where /dev lacks it (a container).
std::optional<QByteArray> BlockDeviceNode(quint64 device);

// The file system's own identity, as the card or stick carries it and keeps it from one
// mount to the next: its UUID or serial number ("1A2B-3C4D"), read from the block device
// whose number device is, which is checked to be that device. The same whether its
// superblock was read or only the device manager's link tells it (its type, which only
// the superblock tells, is left out). Empty where the file system lies on no block
// device (tmpfs, an overlay, a network file system), has no UUID, or cannot be read.
QByteArray FileSystemSerial(quint64 device);

}  // namespace Platform
