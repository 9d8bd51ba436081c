// Only one Flashwell runs at a time: a later start hands over to the running copy, and
// knows when the running copy does not come to the front.
#include "updater/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using Flashwell::SingleInstance;

namespace {
QString TestKey(const char* name) {
  return QString("flashwell-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
}

// A running Flashwell, in a thread of its own so that a later start in the test's thread
// can wait for its answer. Its thread can be held up, as a device that stops answering
// holds the thread of a running Flashwell.
class RunningCopy {
 public:
  RunningCopy(const QString& key, SingleInstance::Front front) {
    context_.moveToThread(&thread_);
    thread_.start();
    InThread([&] {
      instance_ = std::make_unique<SingleInstance>(key);
      claimed = instance_->Claim();
      instance_->OnFront(front);
    });
  }
  ~RunningCopy() {
    release_.release();
    End();
    thread_.quit();
    thread_.wait();
  }
  void Stick() {
    QMetaObject::invokeMethod(&context_, [this] { release_.acquire(); }, Qt::QueuedConnection);
  }
  // Ends the running copy (in its thread, as its own exit does) after ms.
  void EndAfter(int ms) {
    QMetaObject::invokeMethod(&context_, [this, ms] { QTimer::singleShot(ms, &context_, [this] { instance_.reset(); }); });
  }
  void End() {
    InThread([&] { instance_.reset(); });
  }
  bool claimed = false;

 private:
  void InThread(const std::function<void()>& f) {
    QMetaObject::invokeMethod(&context_, f, Qt::BlockingQueuedConnection);
  }
  QThread thread_;
  QObject context_;
  QSemaphore release_;
  std::unique_ptr<SingleInstance> instance_;
};
}  // namespace

TEST(SingleInstance, ALaterStartBringsTheRunningCopyToTheFrontAndEnds) {
  const QString key = TestKey("later");
  std::atomic<int> fronts = 0;
  RunningCopy first(key, [&] { return ++fronts, true; });
  ASSERT_TRUE(first.claimed);

  SingleInstance second(key);
  EXPECT_FALSE(second.Claim());
  EXPECT_TRUE(second.Answered());
  EXPECT_EQ(fronts, 1);
}

// A running copy whose thread a device holds up, or that has no window to show, gives no
// answer: the later start waits for it as long as it was told, then knows it was not
// answered (and so says so instead of ending without a word).
TEST(SingleInstance, ALaterStartThatGetsNoAnswerKnowsIt) {
  for (const bool stuck : {true, false}) {
    SCOPED_TRACE(stuck ? "the running copy is stuck" : "the running copy has no window");
    const QString key = TestKey(stuck ? "stuck" : "windowless");
    RunningCopy first(key, [] { return false; });
    ASSERT_TRUE(first.claimed);
    if (stuck) first.Stick();

    SingleInstance second(key, 500);
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(second.Claim());
    EXPECT_FALSE(second.Answered());
    EXPECT_GE(waited.elapsed(), 450);
  }
}

TEST(SingleInstance, TheNextStartRunsOnceTheRunningCopyHasEnded) {
  const QString key = TestKey("ended");
  {
    SingleInstance first(key);
    ASSERT_TRUE(first.Claim());
  }
  SingleInstance next(key);
  EXPECT_TRUE(next.Claim());

  // One that ends while a later start waits for its answer: the later start runs.
  const QString ending = TestKey("ending");
  RunningCopy first(ending, [] { return false; });
  ASSERT_TRUE(first.claimed);
  first.EndAfter(200);
  SingleInstance later(ending, 5000);
  EXPECT_TRUE(later.Claim());
}
