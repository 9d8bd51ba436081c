/*
 * Runs one step's work on a worker thread, turns a thrown std::exception into a Failed result, and
 * posts the result to the owner's thread, where done runs only while the object still lives.
 */
#include "updater/win32/BackgroundStep.h"

namespace Flashwell::Win32 {

BackgroundStep::~BackgroundStep() {
  Wait();
  *alive_ = false;
}

void BackgroundStep::Wait() {
  if (worker_.joinable()) worker_.join();
}

void BackgroundStep::Start(std::function<StepResult()> work, StepDone done) {
  // An earlier worker is joined first, since assigning to a still-joinable std::thread calls
  // std::terminate.
  Wait();
  worker_ = std::thread([this, work = std::move(work), done = std::move(done), alive = alive_]() mutable {
    StepResult result;
    try {
      result = work();
    } catch (const std::exception& e) {
      result = {StepResult::Kind::Failed, e.what(), 0};
    }
    ui_.Post([done = std::move(done), alive, result] {
      if (*alive) done(result);
    });
  });
}

}  // namespace Flashwell::Win32
