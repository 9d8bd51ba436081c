// The file named on the command line is opened by the bytes the program was given:
// a stored name need not be text, and decoding it as text would name another file.
#include "platform/NativeFiles.h"
#include "session/SessionBytes.h"

#include <QByteArray>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {
// Runs the program in folder with argument, offscreen, until its debug log says
// that a file was loaded or could not be opened (or it ends, or 20 s pass); returns
// that line.
QByteArray OpenedLine(const QByteArray& folder, const QByteArray& argument) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    if (::chdir(folder.constData()) != 0) ::_exit(127);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* args[] = {LUMA_PROGRAM, argument.constData(), nullptr};
    ::execv(LUMA_PROGRAM, const_cast<char* const*>(args));
    ::_exit(127);
  }
  ::close(out[1]);
  QByteArray log, found;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (found.isEmpty() && std::chrono::steady_clock::now() < until) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    log.append(buf, n);
    for (const QByteArray& line : log.split('\n'))
      if (line.endsWith("successfully loaded.") || line.contains("could not be opened: ")) found = line;
  }
  ::close(out[0]);
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  return found;
}
}  // namespace

TEST(CommandLine, OpensTheFileNamedByItsOwnBytes) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray path = folder + "/s\xff.osn";
  if (std::FILE* f = std::fopen(path.constData(), "wb")) {
    std::fwrite(ExampleV1().constData(), 1, size_t(ExampleV1().size()), f);
    std::fclose(f);
  }
  const QByteArray expected = "File 's\xEF\xBF\xBD.osn' successfully loaded.";
  // As a shell gives it, whole or relative to the working folder, and as a file URL.
  for (const QByteArray& argument : {path, QByteArray("s\xff.osn"), Platform::PathArgument(path).toLatin1()}) {
    SCOPED_TRACE(argument.toStdString());
    EXPECT_EQ(OpenedLine(folder, argument), expected);
  }
  std::filesystem::remove(path.toStdString());
}

// A file URL whose name holds %00 names no file (the system would take the name
// only up to the NUL byte): it is refused with its reason, and the file named by the
// bytes before it is not opened.
TEST(CommandLine, AFileUrlHoldingANulByteIsRefused) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  QFile s(dir.filePath("s"));
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.write(ExampleV1());
  s.close();
  const QByteArray url = "file://" + folder.toPercentEncoding("/") + "/s%00x.osn";
  EXPECT_EQ(OpenedLine(folder, url),
            "The file 's\xE2\x90\x80x.osn' could not be opened: its name holds a NUL byte, which no file name can hold.");
}

TEST(CommandLine, AnArgumentIsAPathOrAFileUrl) {
  EXPECT_EQ(Platform::PathFromArgument("/a/s\xff.osn"), "/a/s\xff.osn");
  EXPECT_EQ(Platform::PathFromArgument("file:///a/s%FF%20b.osn"), "/a/s\xff b.osn");
  EXPECT_EQ(Platform::PathArgument("/a/s\xff b.osn"), "file:///a/s%FF%20b.osn");
  EXPECT_EQ(Platform::PathArgument("/a/b c.osn"), "/a/b c.osn");
  const QByteArray cwd = QFile::encodeName(QDir::currentPath());
  EXPECT_EQ(Platform::PathFromArgument("s\xff.osn"), cwd + "/s\xff.osn");
}
