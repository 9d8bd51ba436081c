#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "updater/core/Services.h"
#include "updater/win32/UiThread.h"

namespace Flashwell::Win32 {

// Runs one blocking step (the copy, the eject) on a worker thread and hands its result to
// the user-interface thread. Destroying it waits for a running step and drops its result.
class BackgroundStep {
 public:
  BackgroundStep() = default;
  ~BackgroundStep();
  BackgroundStep(const BackgroundStep&) = delete;
  BackgroundStep& operator=(const BackgroundStep&) = delete;

  void Start(std::function<StepResult()> work, StepDone done);

 private:
  void Wait();
  UiThread ui_;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace Flashwell::Win32
