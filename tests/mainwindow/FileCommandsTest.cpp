// New, Open, Save, the unsaved-changes question and the firmware updater's launch,
// with the dialogs and the launcher answered by fakes.
#include "WindowFixture.h"
#include "grid/CustomCell.h"
#include "platform/FakeLauncher.h"
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "platform/Resources.h"
#include "session/SessionBytes.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace {
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FileCommands : public WindowTest {
 protected:
  // Opens a session and edits one cell, so that it has unsaved changes.
  QString OpenEdited(const QString& name) {
    const QString path = WriteFile(name, ExampleV1());
    Open(path);
    table().SetCell(1, 2, "9.00");
    osnSession::Update(*window);
    EXPECT_TRUE(window->ContentsChanged());
    return path;
  }
  void ReopenWindow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(MainWindow::Exists());
    window = &MainWindow::Instance();
  }
};
}  // namespace

TEST_F(FileCommands, SaveWritesTheImageWholeAndTakesTheChosenName) {
  const QString a = OpenEdited("a.osn");
  const QString b = dir.filePath("b.osn");
  dialogs.savePaths = {b};
  EXPECT_TRUE(window->Save());
  EXPECT_EQ(dialogs.saveRequests, QStringList({dir.path() + "|a.osn|OSN File (*.osn)"}));
  EXPECT_EQ(ReadAll(b), Globals::CurSession->Raw);
  EXPECT_EQ(ReadAll(a), ExampleV1());
  EXPECT_EQ(dialogs.messages, QStringList({"File Saved As " + Platform::Quoted("b.osn") + "."}));
  EXPECT_EQ(Globals::CurSession->FilePath, b);
  EXPECT_FALSE(window->ContentsChanged());
  EXPECT_EQ(window->windowTitle(), "Lumacraft - b.osn");

  // A cancelled dialog changes nothing; a clear flag still asks and writes.
  EXPECT_FALSE(window->Save());
  EXPECT_EQ(dialogs.messages.size(), 1);
  dialogs.savePaths = {b};
  EXPECT_TRUE(window->FileSave_Action());
  EXPECT_EQ(dialogs.messages.size(), 2);
  EXPECT_EQ(dialogs.saveRequests.size(), 3);
}

// A stored name need not be text (bytes that are not UTF-8). Two such names show
// alike; whichever session is open, the save offers its name as text shows it,
// and taking the offer writes that very file, never a new one beside it.
TEST_F(FileCommands, ASessionWhoseNameIsNoTextIsSavedBackToItsOwnFile) {
  const QByteArray names[] = {"s\xff.osn", "s\xfe.osn"};
  for (const QByteArray& name : names) ASSERT_EQ(::chmod(WriteNative(name, ExampleV1()).constData(), 0640), 0);
  const QString shown = QStringLiteral("s\uFFFD.osn");
  for (const QByteArray& name : names) {
    SCOPED_TRACE(name.toHex().toStdString());
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    App::Instance()->Event_OpenDocument(path);
    ASSERT_EQ(Globals::CurSession->FilePath, path);
    EXPECT_EQ(window->windowTitle(), "Lumacraft - " + shown);
    table().SetCell(1, 2, "9.00");
    osnSession::Update(*window);
    ASSERT_NE(Globals::CurSession->Raw, ExampleV1());
    dialogs.saveRequests.clear();
    dialogs.messages.clear();
    dialogs.savePaths = {dir.path() + '/' + shown};  // the offer, as the dialog gives it back
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(dialogs.saveRequests, QStringList(dir.path() + '|' + shown + "|OSN File (*.osn)"));
    EXPECT_EQ(dialogs.messages, QStringList("File Saved As " + Platform::Quoted(shown) + "."));
    EXPECT_EQ(Globals::CurSession->FilePath, path);
    EXPECT_EQ(window->windowTitle(), "Lumacraft - " + shown);
    QFile saved;
    std::FILE* c = std::fopen(path.constData(), "rb");
    ASSERT_TRUE(c && saved.open(c, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(saved.readAll(), Globals::CurSession->Raw);
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Nothing was written beside the two files.
    std::vector<std::string> inFolder;
    for (const auto& e : std::filesystem::directory_iterator(QFile::encodeName(dir.path()).toStdString()))
      inFolder.push_back(e.path().filename().string());
    std::sort(inFolder.begin(), inFolder.end());
    EXPECT_EQ(inFolder, (std::vector<std::string>{"s\xfe.osn", "s\xff.osn"}));
  }
}

namespace {
QByteArray ReadNative(const QByteArray& path) {
  QFile f;
  std::FILE* c = std::fopen(path.constData(), "rb");
  return c && f.open(c, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? f.readAll() : QByteArray();
}
// What the name path stands for itself (a link is not followed): 'l' link, 'p' pipe,
// 'f' regular file, '-' nothing.
char KindAt(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return '-';
  return S_ISLNK(st.st_mode) ? 'l' : S_ISFIFO(st.st_mode) ? 'p' : S_ISREG(st.st_mode) ? 'f' : '?';
}
// Puts bytes at path as another program saving it would: a new file moved over it.
void WrittenAnew(const QByteArray& path, const QByteArray& bytes) {
  if (std::FILE* f = std::fopen(path + ".new", "wb")) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fclose(f);
  }
  ASSERT_EQ(::rename(path + ".new", path), 0);
}
}  // namespace

// Taking the offered name saves the file the session was opened from, while the
// name still stands for it or for a regular file of the same volume, or holds nothing
// (the file is then written anew). Whatever else has taken the name's place (a link to
// another file, a pipe) is neither written through nor over: the user is told why and
// asked for another name.
TEST_F(FileCommands, TakingTheOfferedNameSavesOnlyWhileItStandsForTheOpenedFile) {
  const QByteArray other = WriteNative("other.osn", ExampleV2());
  const QString retry = "\n\nChoose another name to save it as.";
  const struct {
    const char* what;
    std::function<void(const QByteArray&)> change;
    char after;       // what the name is afterwards
    QString refusal;  // why nothing is written there; empty: the file is written
  } cases[] = {
      {"left as it was", [](const QByteArray&) {}, 'f', {}},
      {"written anew by another program", [](const QByteArray& p) { WrittenAnew(p, ExampleV2()); }, 'f', {}},
      {"replaced by a link to another file",
       [&](const QByteArray& p) { ASSERT_TRUE(::unlink(p) == 0 && ::symlink(other, p) == 0); }, 'l',
       "it was replaced by a link since it was opened."},
      {"replaced by a named pipe", [](const QByteArray& p) { ASSERT_TRUE(::unlink(p) == 0 && ::mkfifo(p, 0600) == 0); },
       'p', "it is a named pipe, not a file."},
      {"removed", [](const QByteArray& p) { ASSERT_EQ(::unlink(p), 0); }, 'f', {}},
  };
  for (const QByteArray& name : {QByteArray("a.osn"), QByteArray("s\xff.osn")}) {
    const QString shown = Platform::DisplayText(name);
    for (const auto& c : cases) {
      SCOPED_TRACE(shown.toStdString() + " " + c.what);
      const QByteArray path = WriteNative(name, ExampleV1());
      App::Instance()->Event_OpenDocument(path);
      table().SetCell(1, 2, "9.00");
      osnSession::Update(*window);
      const QByteArray image = Globals::CurSession->Raw;
      c.change(path);
      dialogs.messages.clear();
      dialogs.saveRequests.clear();
      const QString b = dir.filePath("b.osn");
      dialogs.savePaths = {FakeDialogs::TakeTheOffer, b};
      EXPECT_TRUE(window->Save());
      EXPECT_EQ(ReadNative(other), ExampleV2());
      EXPECT_EQ(KindAt(path), c.after);
      if (c.refusal.isEmpty()) {
        EXPECT_EQ(dialogs.messages, QStringList("File Saved As " + Platform::Quoted(shown) + "."));
        EXPECT_EQ(ReadNative(path), image);
        EXPECT_EQ(Globals::CurSession->FilePath, path);
      } else {
        // Asked again, with the same offer; saved under the name then chosen.
        EXPECT_EQ(dialogs.messages,
                  QStringList({"The file " + Platform::Quoted(shown) + " was not saved: " + c.refusal + retry,
                               "File Saved As " + Platform::Quoted("b.osn") + "."}));
        EXPECT_EQ(dialogs.saveRequests.size(), 2);
        EXPECT_EQ(dialogs.saveRequests.value(1), dialogs.saveRequests.value(0));
        EXPECT_EQ(ReadAll(b), image);
        EXPECT_EQ(Globals::CurSession->FilePath, QFile::encodeName(b));
        // That file is now the session's own: taking the offer saves it.
        table().SetCell(1, 2, "8.00");
        osnSession::Update(*window);
        dialogs.savePaths = {FakeDialogs::TakeTheOffer};
        EXPECT_TRUE(window->Save());
        EXPECT_EQ(ReadAll(b), Globals::CurSession->Raw);
      }
      EXPECT_FALSE(window->ContentsChanged());
      ::unlink(path);
      QFile::remove(b);
    }
  }
}

// A session opened through a link is saved to the file the link leads to, which
// stays where it is with the link in front of it, as long as the link leads there.
TEST_F(FileCommands, ASessionOpenedThroughALinkIsSavedToTheFileItLeadsTo) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  const QByteArray real = WriteNative("real/s\xff.osn", ExampleV1());
  const QByteArray other = WriteNative("other.osn", ExampleV2());
  const QByteArray link = QFile::encodeName(dir.path()) + "/l.osn";
  ASSERT_EQ(::symlink(real, link), 0);
  App::Instance()->Event_OpenDocument(link);
  for (const char* beat : {"9.00", "8.00"}) {  // twice: the file written is the one the link leads to
    table().SetCell(1, 2, beat);
    osnSession::Update(*window);
    dialogs.savePaths = {FakeDialogs::TakeTheOffer};
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(ReadNative(real), Globals::CurSession->Raw);
    EXPECT_EQ(KindAt(link), 'l');
  }
  // Led elsewhere, the link is not followed.
  ASSERT_TRUE(::unlink(link) == 0 && ::symlink(other, link) == 0);
  table().SetCell(1, 2, "7.00");
  osnSession::Update(*window);
  dialogs.messages.clear();
  dialogs.savePaths = {FakeDialogs::TakeTheOffer};
  EXPECT_FALSE(window->Save());
  EXPECT_EQ(dialogs.messages, QStringList("The file " + Platform::Quoted("l.osn") +
                                          " was not saved: it was replaced by a link since it was opened.\n\n"
                                          "Choose another name to save it as."));
  EXPECT_EQ(ReadNative(other), ExampleV2());
  EXPECT_TRUE(window->ContentsChanged());
}

// A session in a folder named by bytes that are not text: the save dialog cannot
// show that folder, so the offer starts in the deepest folder on the way that it
// can show and goes down from there; taken unchanged, it saves that very file, and
// nothing lands in the working folder.
TEST_F(FileCommands, ASessionInAFolderNamedByBytesThatAreNoTextIsSavedBackToItsOwnFile) {
  QTemporaryDir working;
  const QString was = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working.path()));
  const struct {
    QByteArray folders, name;
    QString folder, offered;
  } cases[] = {
      {"d\xff", "ok.osn", dir.path(), QStringLiteral("d\uFFFD/ok.osn")},
      {"t/d\xfe/e", "s\xff.osn", dir.filePath("t"), QStringLiteral("d\uFFFD/e/s\uFFFD.osn")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered.toStdString());
    std::filesystem::create_directories((QFile::encodeName(dir.path()) + '/' + c.folders).toStdString());
    const QByteArray path = WriteNative(c.folders + '/' + c.name, ExampleV1());
    App::Instance()->Event_OpenDocument(path);
    table().SetCell(1, 2, "9.00");
    osnSession::Update(*window);
    dialogs.messages.clear();
    dialogs.saveRequests.clear();
    dialogs.savePaths = {FakeDialogs::TakeTheOffer};
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(dialogs.saveRequests, QStringList(c.folder + '|' + c.offered + "|OSN File (*.osn)"));
    EXPECT_EQ(dialogs.messages, QStringList("File Saved As " + Platform::Quoted(Platform::DisplayText(c.name)) + "."));
    EXPECT_EQ(ReadNative(path), Globals::CurSession->Raw);
    EXPECT_EQ(Globals::CurSession->FilePath, path);
    EXPECT_TRUE(QDir(working.path()).isEmpty());
  }
  QDir::setCurrent(was);
}

TEST_F(FileCommands, AFailedSaveSaysWhyAndKeepsTheSessionUnsaved) {
  const QString a = OpenEdited("a.osn");
  // A folder that cannot exist: its parent is a regular file (this holds for root too).
  dialogs.savePaths = {a + "/b.osn"};
  EXPECT_FALSE(window->Save());
  ASSERT_EQ(dialogs.messages.size(), 1);
  const QString prefix = "The file " + Platform::Quoted("b.osn") + " could not be saved: ";
  EXPECT_TRUE(dialogs.messages[0].startsWith(prefix)) << dialogs.messages[0].toStdString();
  EXPECT_GT(dialogs.messages[0].size(), prefix.size());
  EXPECT_TRUE(window->ContentsChanged());
  EXPECT_EQ(Globals::CurSession->FilePath, a);
  EXPECT_EQ(window->windowTitle(), "Lumacraft - a.osn *");
  EXPECT_EQ(ReadAll(a), ExampleV1());

  // From the unsaved-changes question a failed save abandons the pending action.
  dialogs.answers = {FakeDialogs::Answer::Yes};
  dialogs.savePaths = {a + "/b.osn"};
  window->FileNew_Action();
  EXPECT_EQ(Globals::CurSession->FilePath, a);
  EXPECT_TRUE(window->ContentsChanged());
}

TEST_F(FileCommands, AfterNewTheSaveStartsInTheHomeFolderWithTheTemplatesName) {
  const QString templ = Platform::ResourcePath("new.osn");
  const QByteArray templateBytes = ReadAll(templ);
  window->FileNew_Action();
  EXPECT_EQ(Globals::CurSession->FilePath, templ);
  EXPECT_TRUE(dialogs.questions.isEmpty());
  const QString saved = dir.filePath("mine.osn");
  dialogs.savePaths = {saved};
  EXPECT_TRUE(window->Save());
  EXPECT_EQ(dialogs.saveRequests, QStringList({QDir::homePath() + "|new.osn|OSN File (*.osn)"}));
  EXPECT_EQ(ReadAll(saved), templateBytes);
  EXPECT_EQ(ReadAll(templ), templateBytes);
  EXPECT_EQ(window->windowTitle(), "Lumacraft - mine.osn");
}

TEST_F(FileCommands, NewAndOpenAskAboutUnsavedChangesFirst) {
  const QString a = OpenEdited("a.osn");
  const QString b = WriteFile("b.osn", ExampleV2());
  const QString question = "File Not Saved: File Not Saved!\n\nSave Now?";

  dialogs.answers = {FakeDialogs::Answer::Cancel};
  window->FileNew_Action();
  EXPECT_EQ(Globals::CurSession->FilePath, a);

  // Yes, then a cancelled save: the open is abandoned before its dialog.
  dialogs.answers = {FakeDialogs::Answer::Yes};
  window->FileOpen_Action();
  EXPECT_TRUE(dialogs.filters.isEmpty());
  EXPECT_TRUE(window->ContentsChanged());

  // No drops the changes and goes on.
  dialogs.answers = {FakeDialogs::Answer::No};
  dialogs.openPaths = {b};
  window->FileOpen_Action();
  EXPECT_EQ(Globals::CurSession->FilePath, b);
  EXPECT_FALSE(window->ContentsChanged());
  EXPECT_EQ(dialogs.questions, QStringList({question, question, question}));
  EXPECT_EQ(ReadAll(a), ExampleV1());

  // Without unsaved changes nothing is asked.
  window->FileNew_Action();
  EXPECT_EQ(dialogs.questions.size(), 3);
  EXPECT_EQ(QFileInfo(Globals::CurSession->FilePath).fileName(), "new.osn");
}

TEST_F(FileCommands, ClosingTheWindowAsksAndSavesFirst) {
  OpenEdited("a.osn");
  dialogs.answers = {FakeDialogs::Answer::Cancel};
  EXPECT_FALSE(window->close());
  dialogs.answers = {FakeDialogs::Answer::Yes};  // and the save dialog is cancelled
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(MainWindow::Exists());

  const QString c = dir.filePath("c.osn");
  dialogs.answers = {FakeDialogs::Answer::Yes};
  dialogs.savePaths = {c};
  EXPECT_TRUE(window->close());
  EXPECT_EQ(ReadAll(c), Globals::CurSession->Raw);
  ReopenWindow();

  Open(dir.filePath("a.osn"));
  window->SetContentsChanged(true);
  dialogs.answers = {FakeDialogs::Answer::No};
  EXPECT_TRUE(window->close());
  EXPECT_EQ(dialogs.questions.size(), 4);
  ReopenWindow();
}

TEST_F(FileCommands, TheModifiedFlagSaysWhetherTheSessionDiffersFromItsFile) {
  QString a = WriteFile("a.osn", ExampleV1());
  Open(a);
  const auto edit = [this](const QString& beat) {
    table().StartEditingCell(1, table().FindColByField(Beat));
    ASSERT_TRUE(table().CC->isVisible());
    table().CC->SpinTextField()->setText(beat);
    QTest::keyClick(table().CC->SpinTextField(), Qt::Key_Return);
  };
  const auto save = [this, &a] {
    dialogs.savePaths = {a};
    MainWindow::MenuItem("FileSave")->trigger();
  };
  const auto undo = [] { MainWindow::MenuItem("EditUndo")->trigger(); };

  // Open, edit, Save (under another name), Undo: the window shows what the file
  // no longer holds, and stays that file.
  edit("9.00");
  a = dir.filePath("b.osn");
  save();
  ASSERT_FALSE(window->ContentsChanged());
  undo();
  EXPECT_NE(Globals::CurSession->Raw, ReadAll(a));
  EXPECT_TRUE(window->ContentsChanged());
  EXPECT_EQ(window->windowTitle(), "Lumacraft - b.osn *");
  EXPECT_EQ(Globals::CurSession->FilePath, a);
  dialogs.answers = {FakeDialogs::Answer::Cancel};
  EXPECT_FALSE(window->close());
  EXPECT_EQ(dialogs.questions.size(), 1);

  // Edit, Save, edit, Undo: back at what the file holds.
  edit("8.00");
  save();
  edit("7.00");
  EXPECT_TRUE(window->ContentsChanged());
  undo();
  EXPECT_EQ(Globals::CurSession->Raw, ReadAll(a));
  EXPECT_FALSE(window->ContentsChanged());
  EXPECT_EQ(window->windowTitle(), "Lumacraft - b.osn");
  // Undo past the save differs from the file again.
  undo();
  EXPECT_TRUE(window->ContentsChanged());
  EXPECT_EQ(Globals::CurSession->Raw, ExampleV1());
  EXPECT_TRUE(osnSession::UndoBuffer.empty());
  EXPECT_EQ(dialogs.questions.size(), 1);
}

TEST_F(FileCommands, UpdateFirmwareStartsTheUpdaterFromTheResources) {
  FakeLauncher launcher;
  QTemporaryDir resources;
  Platform::SetResourceFolder(resources.path());
  QAction* item = MainWindow::MenuItem("ToolsUpdate");
  const QString folder = resources.filePath("FWUpdaterFolder");
  const QString platform = folder + "/Linux 64 bit";
  const QString program = platform + "/Flashwell";

  struct Step {
    QString make;  // folder to create before the step ("" for the program file)
    QString named;  // missing item the message names, "" when it launches
  } steps[] = {{QString(), "FWUpdaterFolder"}, {folder, "Linux 64 bit"}, {platform, "Flashwell"}};
  for (const Step& s : steps) {
    if (!s.make.isEmpty()) QDir().mkpath(s.make);
    dialogs.messages.clear();
    window->ToolsUpdate_Action();
    EXPECT_EQ(dialogs.messages, QStringList({"Error Opening Firmware Updater. (" + s.named + ")"}));
  }
  EXPECT_TRUE(launcher.started.empty());
  window->EnableItems();
  EXPECT_TRUE(item->isEnabled());

  WriteFile("unused", {});
  QFile(dir.filePath("unused")).copy(program);
  dialogs.messages.clear();
  window->ToolsUpdate_Action();
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].program, program);
  EXPECT_TRUE(launcher.started[0].arguments.isEmpty());
  EXPECT_TRUE(dialogs.messages.isEmpty());

  // A program that does not start is reported as well.
  launcher.result = false;
  window->ToolsUpdate_Action();
  EXPECT_EQ(dialogs.messages, QStringList({"Error Opening Firmware Updater. (Flashwell)"}));

  Platform::SetResourceFolder(LUMA_RESOURCE_DIR);
  window->EnableItems();
  EXPECT_FALSE(item->isEnabled());
}
