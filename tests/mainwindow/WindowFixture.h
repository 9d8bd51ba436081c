#pragma once

#include "grid/CustomListBox.h"
#include "mainwindow/MainWindow.h"
#include "platform/FakeDialogs.h"
#include "session/Globals.h"
#include "shell/App.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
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
    // What Qt cannot name (names that are not UTF-8) is removed here.
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(QFile::encodeName(dir.path()).toStdString(), ignored))
      std::filesystem::remove_all(e.path(), ignored);
  }
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Writes a file under a name given as the file system's bytes, which need not be
  // UTF-8 (Qt's file classes take names as text); returns its path.
  QByteArray WriteNative(const QByteArray& name, const QByteArray& bytes) {
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    QFile f;
    if (std::FILE* c = std::fopen(path.constData(), "wb")) {
      EXPECT_TRUE(f.open(c, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
      f.write(bytes);
    }
    return path;
  }
  void Open(const QString& path) { App::Instance()->Event_OpenDocument(path); }
  CustomListBox& table() { return *window->SessionTable(); }
  // The width a column shows at, as designed: 0 while it is hidden, its designed
  // width while it is at least that wide (wider where the face in use needs it,
  // one that is not monospaced), and its actual width when that is less.
  int ShownWidth(int column) {
    const int actual = table().WidthActual(column), designed = table().DesignedWidth(column);
    return actual > 0 && actual >= designed ? designed : actual;
  }

  QTemporaryDir dir;
  FakeDialogs dialogs;
  MainWindow* window = nullptr;
};
