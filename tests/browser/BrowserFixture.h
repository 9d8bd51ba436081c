#pragma once

#include "browser/BrowserLB.h"
#include "browser/BrowserWindow.h"
#include "browser/BusyWheel.h"
#include "browser/VolumeFixture.h"
#include "mainwindow/MainWindow.h"
#include "platform/FakeDevices.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeLauncher.h"
#include "platform/LogCapture.h"
#include "session/Globals.h"
#include "shell/App.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

// Temporary folders as device volumes, the launcher and dialogs faked, and the
// application asking the main window about unsaved changes as the program does.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Globals::CurSession.reset();
    Globals::OrivenVols.clear();
    Globals::OrivenVol.reset();
    App::Instance()->SetUnsavedChangesQuestion(
        [] { return MainWindow::Exists() && MainWindow::Instance().CheckNeedSave(); });
  }
  void TearDown() override {
    if (BrowserWindow::Exists()) BrowserWindow::Instance().close();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (MainWindow::Exists()) {
      MainWindow::Instance().SetContentsChanged(false);
      delete &MainWindow::Instance();
    }
    App::Instance()->SetUnsavedChangesQuestion({});
    Globals::OrivenVols.clear();
    Globals::OrivenVol.reset();
    Globals::CurSession.reset();
    osnSession::UndoBuffer.clear();
  }

  // Lists vol as a device volume named after its folder.
  void AddVolume(const VolumeFolder& v) { Globals::OrivenVols.push_back(MakeVolume(v.Path())); }
  static QString NameOf(const VolumeFolder& v) { return MakeVolume(v.Path()).Name; }

  // Opens the browser and waits until its list is filled.
  BrowserWindow& OpenBrowser() {
    BrowserWindow& w = BrowserWindow::Instance();
    WaitForListing(w);
    return w;
  }
  static void WaitForListing(BrowserWindow& w) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.BLB()->Busy(); }, 5000));
  }
  // The texts of a row's children: name, length and date joined by "|".
  static QStringList Children(const QTreeWidgetItem* row) {
    QStringList out;
    for (int i = 0; i < row->childCount(); ++i) {
      const QTreeWidgetItem* c = row->child(i);
      out << c->text(0) + "|" + c->text(1) + "|" + c->text(2);
    }
    return out;
  }
  static QTreeWidgetItem* Child(QTreeWidgetItem* row, const QString& name) {
    for (int i = 0; i < row->childCount(); ++i)
      if (row->child(i)->text(0) == name) return row->child(i);
    return nullptr;
  }
  static QTreeWidgetItem* Root(BrowserWindow& w) { return w.BLB()->topLevelItem(0); }

  VolumeFolder vol;
  FakeLauncher launcher;
  FakeDialogs dialogs;
  LogCapture log;
};
