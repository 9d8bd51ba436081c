#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

// A named pipe nobody writes to: a read of it would wait for ever. Should a test
// wait on it, writers come along after a few seconds (and then every 100 ms), so
// that the test fails instead of hanging.
class StuckPipe {
 public:
  explicit StuckPipe(const QByteArray& path) : made(::mkfifo(path.constData(), 0600) == 0) {
    rescue_ = std::thread([path, done = finished_.get_future()] {
      for (auto wait = std::chrono::milliseconds(3000); done.wait_for(wait) != std::future_status::ready;
           wait = std::chrono::milliseconds(100)) {
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
    });
  }
  ~StuckPipe() {
    finished_.set_value();
    rescue_.join();
  }
  const bool made;

 private:
  std::promise<void> finished_;
  std::thread rescue_;
};
