#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// Two items of a folder that trade names again and again (an atomic exchange of
// the two names), from a thread of their own, until the object ends: whoever looks
// an item up by name and then opens it by name may open the other one.
class FlippingNames {
 public:
  FlippingNames(const QByteArray& a, const QByteArray& b) {
    flipper_ = std::thread([this, a, b] {
      while (!stop_) {
        if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0) ++flips;
      }
    });
  }
  ~FlippingNames() {
    stop_ = true;
    flipper_.join();
  }
  std::atomic<long> flips{0};

 private:
  std::atomic<bool> stop_{false};
  std::thread flipper_;
};

// A named pipe, made at path, that tells whether anything opened it for reading: a
// writer waits in open() for a reader, from a thread of its own, through a second
// name of the pipe that nothing renames.
class PipeOpenWatch {
 public:
  PipeOpenWatch(const QByteArray& path, const QByteArray& secondName) : path_(secondName) {
    made = ::mkfifo(secondName.constData(), 0600) == 0 && ::link(secondName.constData(), path.constData()) == 0;
    if (!made) return;
    writer_ = std::thread([this] {
      while (!stop_) {
        const int fd = ::open(path_.constData(), O_WRONLY);  // returns once a reader has opened the pipe
        if (fd >= 0 && !stop_) ++opens;
        if (fd >= 0) ::close(fd);
      }
    });
  }
  ~PipeOpenWatch() {
    if (!made) return;
    stop_ = true;
    const int release = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
    writer_.join();
    if (release >= 0) ::close(release);
  }
  bool made = false;
  // How often the pipe was opened for reading.
  std::atomic<int> opens{0};

 private:
  QByteArray path_;
  std::atomic<bool> stop_{false};
  std::thread writer_;
};
