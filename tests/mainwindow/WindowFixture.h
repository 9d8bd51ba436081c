#pragma once

#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"
#include "platform/FakeDialogs.h"
#include "session/App.h"
#include "session/Globals.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh main window for each test, dialogs answered by a fake, and a folder
// for session files made from bytes.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Globals::CurSession.reset();
    osnSession::UndoBuffer.clear();
    window = &MainWindow::Instance();
  }
  void TearDown() override {
    if (MainWindow::Exists()) {
      MainWindow::Instance().SetContentsChanged(false);
      delete &MainWindow::Instance();
    }
    Globals::CurSession.reset();
    osnSession::UndoBuffer.clear();
  }
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  void Open(const QString& path) { App::Instance()->Event_OpenDocument(path); }
  CustomListBox& table() { return *window->SessionTable(); }

  QTemporaryDir dir;
  FakeDialogs dialogs;
  MainWindow* window = nullptr;
};
