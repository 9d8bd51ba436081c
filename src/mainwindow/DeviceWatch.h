#pragma once

#include "platform/DiskInfo.h"
#include "platform/Volume.h"
#include "platform/VolumeSource.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

// Keeps Globals::OrivenVols up to date while the editor runs. Every 100 ms, when no
// pass is under way, a pass starts on a worker thread: it lists the mounted volumes
// and tests each one whose mount point was not listed by the previous pass. The
// result comes back to the main thread, which alone writes Globals::OrivenVols:
// devices found are appended, entries whose volume is no longer mounted are removed,
// and OrivenVolsChanged() is emitted when the list changed.
class DeviceWatch : public QObject {
  Q_OBJECT

 public:
  explicit DeviceWatch(std::shared_ptr<Platform::VolumeSource> volumes = Platform::SystemVolumeSource(),
                       std::shared_ptr<Platform::DiskInfo> disks = Platform::SystemDiskInfo(),
                       QObject* parent = nullptr);
  // Waits for a pass under way; its result is dropped.
  ~DeviceWatch() override;

  // Starts and stops the repeating timer.
  void Start();
  void Stop();
  QTimer* Timer() { return &CheckForOrivenTimer; }

  // The timer's action: starts a pass unless one is under way.
  void CheckForOrivenTimer_Action();
  // True from the start of a pass until its result has been applied.
  bool PassActive() const { return passActive_; }

  // The enabled state and caption of the Tools menu's device-browser item for the
  // current Globals::OrivenVols.
  struct BrowserItem {
    bool Enabled = false;
    QString Caption;
  };
  static BrowserItem ToolsBrowserItem();

  static constexpr int kPeriodMs = 100;

 signals:
  void OrivenVolsChanged();
  // After each pass has been applied (whether or not the list changed).
  void PassFinished();

 private:
  // What one pass saw and found; built on the worker thread.
  struct PassResult {
    QStringList MountPoints;  // this pass's volumes (index 1 and up), in order
    std::vector<Platform::Volume> Found;
  };
  static PassResult CheckForOrivenThread_Run(QStringList previous, std::shared_ptr<Platform::VolumeSource> volumes,
                                             std::shared_ptr<Platform::DiskInfo> disks);
  void ApplyPass(const PassResult& result);

  std::shared_ptr<Platform::VolumeSource> volumes_;
  std::shared_ptr<Platform::DiskInfo> disks_;
  QTimer CheckForOrivenTimer;
  QFutureWatcher<PassResult> pass_;
  bool passActive_ = false;
  // The mount points listed by the previous pass (indices 1 and up).
  QStringList Vols;
};
