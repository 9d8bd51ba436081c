/*
 * Runs the device watch's passes: each timer tick starts at most one pass on a worker thread, and
 * the future watcher's finished handler applies its result on the main thread. passActive_ is the
 * only guard against overlapping passes, and Vols carries each pass's mount points into the next.
 */
#include "mainwindow/DeviceWatch.h"

#include "platform/DebugLog.h"
#include "platform/IsVolOriven.h"
#include "session/Globals.h"
#include "shell/MainMenuBar.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

DeviceWatch::DeviceWatch(std::shared_ptr<Platform::VolumeSource> volumes, std::shared_ptr<Platform::DiskInfo> disks,
                         QObject* parent)
    : QObject(parent), volumes_(std::move(volumes)), disks_(std::move(disks)) {
  CheckForOrivenTimer.setInterval(kPeriodMs);
  connect(&CheckForOrivenTimer, &QTimer::timeout, this, &DeviceWatch::CheckForOrivenTimer_Action);
  // The lambda clears passActive_ only after ApplyPass, so the next tick cannot start a pass
  // before Vols holds this result.
  connect(&pass_, &QFutureWatcher<PassResult>::finished, this, [this] {
    const PassResult result = pass_.result();
    ApplyPass(result);
    passActive_ = false;
    emit PassFinished();
  });
}

DeviceWatch::~DeviceWatch() {
  CheckForOrivenTimer.stop();
  // Disconnecting before waiting means a pass that finishes during destruction is never applied.
  pass_.disconnect(this);
  pass_.waitForFinished();
}

void DeviceWatch::Start() { CheckForOrivenTimer.start(); }

void DeviceWatch::Stop() { CheckForOrivenTimer.stop(); }

void DeviceWatch::CheckForOrivenTimer_Action() {
  if (passActive_) return;
  passActive_ = true;
  // Vols is passed by value, so the worker reads a copy while the main thread may reassign it.
  pass_.setFuture(QtConcurrent::run(&DeviceWatch::CheckForOrivenThread_Run, Vols, volumes_, disks_));
}

DeviceWatch::PassResult DeviceWatch::CheckForOrivenThread_Run(QStringList previous,
                                                              std::shared_ptr<Platform::VolumeSource> volumes,
                                                              std::shared_ptr<Platform::DiskInfo> disks) {
  PassResult result;
  const QList<Platform::Volume> mounted = volumes->MountedVolumes();
  // Index 0, the start-up volume, is never a device.
  for (qsizetype i = 1; i < mounted.size(); ++i) {
    const Platform::Volume& volume = mounted[i];
    result.MountPoints << volume.MountPoint;
    // A previously listed mount point is not tested again, but it stays in MountPoints so its
    // entry survives. Example: previous {/A}, mounted [start-up, /A, /B]: only /B is tested;
    // MountPoints is {/A, /B}.
    if (previous.contains(volume.MountPoint)) continue;
    Platform::DebugLog(QStringLiteral("\nChecking %1").arg(volume.DisplayName));
    if (auto device = Globals::IsVolOriven(static_cast<int>(i), volume, *disks)) {
      Platform::DebugLog(QStringLiteral("\nOriven Found at: %1\n").arg(device->DisplayName));
      result.Found.push_back(*device);
    }
  }
  return result;
}

void DeviceWatch::ApplyPass(const PassResult& result) {
  Vols = result.MountPoints;
  auto& list = Globals::OrivenVols;
  bool changed = false;
  for (const Platform::Volume& device : result.Found)
    if (std::find(list.begin(), list.end(), device) == list.end()) {
      list.push_back(device);
      changed = true;
    }
  const auto unmounted = [&](const Platform::Volume& v) { return !result.MountPoints.contains(v.MountPoint); };
  // Any listed device whose mount point this pass did not see is dropped.
  if (std::erase_if(list, unmounted) > 0) changed = true;
  if (changed) emit OrivenVolsChanged();
}

DeviceWatch::BrowserItem DeviceWatch::ToolsBrowserItem() {
  BrowserItem item;
  item.Enabled = !Globals::OrivenVols.empty();
  item.Caption = QString::fromLatin1(item.Enabled ? MainMenuBar::ToolsBrowserCaption : MainMenuBar::NoDeviceCaption);
  return item;
}
