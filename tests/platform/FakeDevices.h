#pragma once

#include "platform/DiskInfo.h"
#include "platform/VolumeSource.h"

#include <QHash>
#include <condition_variable>
#include <mutex>

// A mounted volume at mountPoint, named after its last component.
inline Platform::Volume MakeVolume(const QString& mountPoint) {
  const QString name = Platform::VolumeName(mountPoint);
  return {mountPoint, name, name};
}

// Disk information of a USB device, padded as the system pads it.
inline const char* kDeviceFacts =
    "   Protocol:                 USB\n"
    "   Device Location:          External\n"
    "   Removable Media:          Removable\n";

// A volume list that tests change while a watch reads it from its worker thread.
class FakeVolumeSource : public Platform::VolumeSource {
 public:
  void Set(const QList<Platform::Volume>& volumes) {
    std::lock_guard lock(mutex_);
    volumes_ = volumes;
  }
  QList<Platform::Volume> MountedVolumes() const override {
    std::lock_guard lock(mutex_);
    return volumes_;
  }

 private:
  mutable std::mutex mutex_;
  QList<Platform::Volume> volumes_;
};

// Canned disk information by mount point; a mount point without an answer has no
// disk (exit code 1). Records every question; Hold() makes questions wait until Release().
class FakeDiskInfo : public Platform::DiskInfo {
 public:
  void Answer(const QString& mountPoint, Platform::CommandResult result) {
    std::lock_guard lock(mutex_);
    answers_[mountPoint] = std::move(result);
  }
  void Answer(const QString& mountPoint, const char* output) { Answer(mountPoint, {0, QString::fromUtf8(output)}); }

  Platform::CommandResult Info(const Platform::Volume& volume) override {
    std::unique_lock lock(mutex_);
    asked_ << volume.MountPoint;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
    return answers_.value(volume.MountPoint, {1, QString()});
  }

  QStringList Asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  void ClearAsked() {
    std::lock_guard lock(mutex_);
    asked_.clear();
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Waits until some question has been asked.
  void WaitForQuestion() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !asked_.isEmpty(); });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  QHash<QString, Platform::CommandResult> answers_;
  QStringList asked_;
  bool held_ = false;
};
