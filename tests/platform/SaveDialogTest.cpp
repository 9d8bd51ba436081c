// The real save dialog, answered by a timer as a user would answer it: the offer
// for a file in a folder named by bytes that are not text, taken unchanged, comes
// back as that file.
#include "platform/Dialogs.h"
#include "platform/NativeFiles.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

TEST(SaveDialog, TheOfferOfAFileInAFolderTextCannotNameComesBackAsThatFile) {
  // The dialog keeps its last folder in Qt's settings: here, not in the user's.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + "/d\xff";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QByteArray path = folder + "/ok.osn";
  if (std::FILE* f = std::fopen(path.constData(), "wb")) std::fclose(f);

  const Platform::SaveOffer offer = Platform::OfferFor(path);
  EXPECT_EQ(offer.Folder, dir.path());
  EXPECT_EQ(offer.Name, QStringLiteral("d\uFFFD/ok.osn"));

  // Return in the name field, as soon as the dialog is up; Escape should it stay up.
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    answer.stop();
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) QTest::keyClick(name, Qt::Key_Return);
    QTimer::singleShot(2000, dialog, &QDialog::reject);
  });
  answer.start();
  const QString chosen = Platform::dialogs().SaveFile(offer.Folder, offer.Name, "OSN File (*.osn)");
  EXPECT_EQ(chosen, dir.path() + QStringLiteral("/d\uFFFD/ok.osn"));
  EXPECT_TRUE(offer.TakenAs(chosen));
  std::filesystem::remove_all(folder.toStdString());
}
