// Opening a file of the computer for reading (a session named on the command line,
// by the desktop or by File > Open): only a regular file is ever opened, decided on
// the descriptor that is then read, never on a name looked up before.
#include "FlippingNames.h"
#include "platform/NativeFiles.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A session whose name trades places with a named pipe again and again while it is
// opened: the pipe is never opened, whichever name it has when it is looked at, and
// what is opened is read as the session.
TEST(OpenForReading, AFileSwappedForAPipeIsNeverOpened) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray path = folder + "/s.osn";
  {
    QFile f(dir.filePath("s.osn"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("session bytes");
  }
  ASSERT_EQ(::mkdir((folder + "/.pipes").constData(), 0700), 0);
  const PipeOpenWatch pipe(path + ".pipe", folder + "/.pipes/p");
  ASSERT_TRUE(pipe.made);
  int opened = 0, refused = 0;
  {
    const FlippingNames flipping(path, path + ".pipe");
    // Long enough for many flips to fall between a look and an open.
    const QDeadlineTimer deadline(3000);
    for (int i = 0; i < 20000 && pipe.opens == 0 && !deadline.hasExpired(); ++i) {
      QFile file;
      QString error;
      if (Platform::OpenForReading(file, path, &error)) {
        ++opened;
        EXPECT_EQ(file.readAll(), "session bytes");
      } else {
        ++refused;
        EXPECT_EQ(error.toStdString(), "it is a named pipe, not a file.");
      }
    }
    EXPECT_GT(flipping.flips, 0);
  }
  EXPECT_EQ(pipe.opens, 0) << "after " << opened << " files and " << refused << " pipes";
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}
