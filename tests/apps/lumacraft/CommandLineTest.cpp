// The file named on the command line is opened by the bytes the program was given:
// a stored name need not be text, and decoding it as text would name another file.
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "platform/ProgramArguments.h"
#include "session/SessionBytes.h"

#include <QByteArray>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {
// Runs the program in folder with arguments, offscreen, until its debug log says
// that a file was loaded or could not be opened (or it ends, or 20 s pass); returns
// that line.
QByteArray OpenedLine(const QByteArray& folder, const QByteArrayList& arguments) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    if (::chdir(folder.constData()) != 0) ::_exit(127);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<const char*> args = {LUMA_PROGRAM};
    for (const QByteArray& a : arguments) args.push_back(a.constData());
    args.push_back(nullptr);
    ::execv(LUMA_PROGRAM, const_cast<char* const*>(args.data()));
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
    EXPECT_EQ(OpenedLine(folder, {argument}), expected);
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
  const QByteArray name = Platform::Quoted(QStringLiteral("s\u2400x.osn")).toUtf8();
  EXPECT_EQ(OpenedLine(folder, {url}),
            "The file " + name + " could not be opened: its name holds a NUL byte, which no file name can hold.");
}

TEST(CommandLine, AnArgumentIsAPathOrAFileUrl) {
  const QByteArray cwd = QFile::encodeName(QDir::currentPath());
  const QString otherKind = "it is an address of another kind (%1:), not a file of this computer (a file of that "
                            "name in the working folder is named ./%2).";
  const struct {
    QByteArray argument;
    QByteArray path;  // empty: refused
    QString reason = {};
  } cases[] = {
      {"/a/s\xff.osn", "/a/s\xff.osn"},
      {"s\xff.osn", cwd + "/s\xff.osn"},
      {"-reverse", cwd + "/-reverse"},
      {"--", cwd + "/--"},
      {"a b/c.osn", cwd + "/a b/c.osn"},
      // File URLs, read as URLs: escapes are bytes, any letter case of the scheme,
      // no host or this one, one slash or three.
      {"file:///a/s%FF%20b.osn", "/a/s\xff b.osn"},
      {"file:///a/%E2%9C%93%3F%23%25.osn", "/a/\xe2\x9c\x93?#%.osn"},
      {"file:///a/b c\xff\xc3\xa9.osn", "/a/b c\xff\xc3\xa9.osn"},
      {"FILE:///a/b.osn", "/a/b.osn"},
      {"File://localhost/a/b.osn", "/a/b.osn"},
      {"file://LOCALHOST/a/b.osn", "/a/b.osn"},
      {"file:/a/b.osn", "/a/b.osn"},
      {"file:///a/s%00x.osn", QByteArray("/a/s\0x.osn", 10)},  // refused by the open, which names the NUL byte
      // What names no file of this computer.
      {"file://otherhost/tmp/a.osn", {},
       "it lies on another computer (" + Platform::Isolated("otherhost") + "), not on this one."},
      {"file://user@localhost/a.osn", {},
       "its file URL names a user or a port (" + Platform::Isolated("user@localhost") + "), which no file has."},
      {"file:///tmp/a.osn?x=1", {},
       "its file URL has a query (?" + Platform::Isolated("x=1") +
           "), which is no part of a file name (a '?' in a name is written %3F)."},
      {"file:///tmp/a.osn#top", {},
       "its file URL has a fragment (#" + Platform::Isolated("top") +
           "), which is no part of a file name (a '#' in a name is written %23)."},
      {"file:///tmp/a%2Fb.osn", {}, "its file URL holds an escaped '/' (%2F), which no file name can hold."},
      {"file:///tmp/a%2fb.osn", {}, "its file URL holds an escaped '/' (%2F), which no file name can hold."},
      {"file:a.osn", {}, "its file URL does not name the file from the top folder (file:///...)."},
      {"file:", {}, "its file URL does not name the file from the top folder (file:///...)."},
      {"http://example.com/a.osn", {}, otherKind.arg("http", Platform::Isolated("http://example.com/a.osn"))},
      {"a:b.osn", {}, otherKind.arg("a", Platform::Isolated("a:b.osn"))},
      {"", {}, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument.toStdString());
    QString reason;
    const std::optional<QByteArray> path = Platform::PathFromArgument(c.argument, &reason);
    EXPECT_EQ(path.value_or("(refused)").toStdString(), c.path.isEmpty() ? "(refused)" : c.path.toStdString());
    EXPECT_EQ(reason.toStdString(), c.reason.toStdString());
  }
  // Every path comes back from the argument made of it.
  for (const QByteArray& path : {QByteArray("/a/s\xff b.osn"), QByteArray("/a/b c.osn"), QByteArray("/a/%2F?#.osn")})
    EXPECT_EQ(Platform::PathFromArgument(QFile::encodeName(Platform::PathArgument(path))).value_or(""), path);
}

// Every argument is a file, whatever it begins with; the toolkit takes none of them
// as its own option. A file URL is read as a URL: another computer's file, a query
// and an escaped '/' are refused with their reason, not taken as names.
TEST(CommandLine, EveryArgumentIsAFileAndAFileUrlIsReadAsAUrl) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  const auto write = [&dir](const QString& name) {
    QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
    QFile f(dir.filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(ExampleV1()) == ExampleV1().size();
  };
  // What a name read by its first characters would have opened instead.
  for (const char* name : {"-reverse", "s.osn", "file:/otherhost/s.osn", "s.osn?x=1", "a/b.osn"}) ASSERT_TRUE(write(name));
  const QByteArray url = "file://" + folder.toPercentEncoding("/");
  const auto refused = [](const QString& name) {
    return "The file " + Platform::Quoted(name).toUtf8() + " could not be opened: ";
  };
  const struct {
    QByteArrayList arguments;
    QByteArray line;
  } cases[] = {
      {{"-reverse"}, "File '-reverse' successfully loaded."},
      {{"--", "-reverse"}, "File '-reverse' successfully loaded."},
      {{"-platform"}, refused("-platform") + "No such file or directory"},
      {{"file://localhost" + folder + "/s.osn"}, "File 's.osn' successfully loaded."},
      {{"FILE://" + folder + "/s.osn"}, "File 's.osn' successfully loaded."},
      {{"file:" + folder + "/s.osn"}, "File 's.osn' successfully loaded."},
      {{"file://otherhost/s.osn"},
       refused("s.osn") + "it lies on another computer (" + Platform::Isolated("otherhost").toUtf8() +
           "), not on this one."},
      {{url + "/s.osn?x=1"},
       refused("s.osn?x=1") + "its file URL has a query (?" + Platform::Isolated("x=1").toUtf8() +
           "), which is no part of a file name (a '?' in a name is written %3F)."},
      {{url + "/a%2Fb.osn"},
       refused("a%2Fb.osn") + "its file URL holds an escaped '/' (%2F), which no file name can hold."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(OpenedLine(folder, c.arguments).toStdString(), c.line.toStdString());
  }
}
