// Only one Flashwell runs at a time: a later start hands over to the running copy.
#include "updater/SingleInstance.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
QString TestKey(const char* name) {
  return QString("flashwell-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
}
}  // namespace

TEST(SingleInstance, ALaterStartStepsAsideAndBringsTheRunningCopyForward) {
  const QString key = TestKey("later");
  Flashwell::SingleInstance first(key);
  ASSERT_TRUE(first.Claim());
  QSignalSpy activated(&first, &Flashwell::SingleInstance::Activated);

  Flashwell::SingleInstance second(key);
  EXPECT_FALSE(second.Claim());
  EXPECT_TRUE(activated.count() > 0 || activated.wait(2000));
}

TEST(SingleInstance, TheNextStartRunsOnceTheRunningCopyHasEnded) {
  const QString key = TestKey("ended");
  {
    Flashwell::SingleInstance first(key);
    ASSERT_TRUE(first.Claim());
  }
  Flashwell::SingleInstance next(key);
  EXPECT_TRUE(next.Claim());
}
