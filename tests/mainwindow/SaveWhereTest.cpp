// Which file a save writes, whichever way the save comes (taking the offered name,
// a name chosen in the save dialog, the repair's save): one table of cases on real
// folders, with a tmpfs volume and bind mounts where a case needs them (as root: a
// device volume is a file system of its own).
// Each case checks that nothing of the fixture changed (the file the save would
// have written included) and what the user was told.
#include "../session/SessionBytes.h"
#include "WindowFixture.h"
#include "browser/Mounts.h"
#include "browser/VolumeFixture.h"
#include "platform/FakeDevices.h"
#include "platform/FakeLauncher.h"
#include "platform/MessageText.h"
#include "platform/NativeFiles.h"
#include "shell/osnSessionRepair.h"

#include "platform/Descriptor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Everything below root as it is now: each file's bytes, each link's text, each
// folder (mounts inside are walked, links are not followed).
std::map<std::string, std::string> Snapshot(const QByteArray& root) {
  std::map<std::string, std::string> items;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root.toStdString(), ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string key = p.lexically_relative(root.toStdString()).string();
    if (it->is_symlink()) {
      items[key] = "link to " + fs::read_symlink(p).string();
    } else if (it->is_directory()) {
      items[key] = "folder";
    } else {
      std::ifstream in(p, std::ios::binary);
      items[key] = "file " + std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return items;
}

// The items whose state differs between two snapshots, one line each.
std::string Differences(const std::map<std::string, std::string>& want, const std::map<std::string, std::string>& got) {
  std::string out;
  const auto shown = [](const std::map<std::string, std::string>& m, const std::string& key) -> std::string {
    const auto it = m.find(key);
    if (it == m.end()) return "nothing";
    return it->second.rfind("file ", 0) == 0 ? "a file of " + std::to_string(it->second.size() - 5) + " bytes, " +
                                                   std::to_string(std::hash<std::string>{}(it->second) % 10000)
                                             : it->second;
  };
  std::map<std::string, std::string> keys = want;
  keys.insert(got.begin(), got.end());
  for (const auto& [key, ignored] : keys)
    if (want.count(key) != got.count(key) || (want.count(key) && want.at(key) != got.at(key)))
      out += key + ": wanted " + shown(want, key) + ", found " + shown(got, key) + "\n";
  return out;
}

// One case: a session opened (from the computer, or from the device through the
// browser's road), something changed while the save dialog is up, the dialog's
// answers (the offer taken, or a name below the fixture's folder), and what the
// user is told. Nothing of the fixture may change: every case is a save that must
// not write.
struct Fixture {
  QByteArray top;  // the fixture's folder: home/ the computer's own, vol/ the device
  QByteArray At(const char* rel) const { return top + '/' + rel; }
  QString Text(const char* rel) const { return QFile::decodeName(At(rel)); }
};
using Change = std::function<void(const Fixture&, Mounts&)>;
enum class Via { Save, Repair };
enum class From { Computer, Device };
const char* const kOffer = nullptr;  // an answer of the dialog: the offer taken
struct Row {
  const char* what;
  bool onMounts;     // needs the device volume (a tmpfs) and mounts (root)
  const char* open;  // the session's file
  From from;
  Change whileAsked;
  std::vector<const char*> answers;  // kOffer, or a name below the fixture
  QStringList told;                  // "<top>" stands for the fixture's folder
  Via via = Via::Save;
  bool askedAgainAtHome = false;  // the dialog asked again starts in the home folder
};

QString NotSaved(const QString& name, const QString& why) {
  return "The file " + Platform::Quoted(name) + " was not saved: " + why + "\n\nChoose another name to save it as.";
}
QString LinkOnDevice(const QString& name, const QString& target) {
  return Platform::Quoted(name) + " on the device is a link to " + Platform::Quoted("<top>/" + target) +
         ", which a save does not follow.";
}
void MakeLink(const QByteArray& target, const QByteArray& at) { ASSERT_EQ(::symlink(target, at), 0) << at.constData(); }
// A link at at (below the fixture) to target (below the fixture too).
Change LinkAt(const char* at, const char* target) {
  return [=](const Fixture& f, Mounts&) { MakeLink(f.At(target), f.At(at)); };
}
// A link at at (below the fixture) that holds text as it stands.
Change LinkWithText(const char* at, const char* text) {
  return [=](const Fixture& f, Mounts&) { MakeLink(text, f.At(at)); };
}
Change BindOver(const char* at, const char* from) {
  return [=](const Fixture& f, Mounts& m) { ASSERT_TRUE(m.Bind(f.Text(from), f.Text(at))); };
}
// The session's folder home/work moved away and a link to home/other put in its place.
Change FolderReplacedByLink() {
  return [](const Fixture& f, Mounts&) {
    ASSERT_EQ(::rename(f.At("home/work"), f.At("home/work.old")), 0);
    MakeLink("other", f.At("home/work"));
  };
}
QByteArray WithCount(QByteArray img, unsigned count) {
  img[0] = char(count & 0xFF);
  img[1] = char(count >> 8);
  return img;
}

const QString kLinkForFolder = "a link has taken the place of its folder.";
const QString kLinkForFile = "it was replaced by a link since it was opened.";
const QString kAnotherVolume = "it now lies on another volume.";
const QString kMountInside = "it lies on another volume mounted inside the device.";
// Built on first use: the repair's messages are made when their file's statics are.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"a session's folder replaced by a link to another folder", false, "home/work/a.osn", From::Computer,
       FolderReplacedByLink(), {kOffer}, {NotSaved("a.osn", kLinkForFolder)}},
      {"a session's folder swapped with another one", false, "home/work/a.osn", From::Computer,
       [](const Fixture& f, Mounts&) {
         ASSERT_EQ(::renameat2(AT_FDCWD, f.At("home/work"), AT_FDCWD, f.At("home/other"), RENAME_EXCHANGE), 0);
       },
       {kOffer}, {NotSaved("a.osn", "its folder was moved or replaced since it was opened.")}},
      {"the repair's save, the session's folder replaced by a link", false, "home/work/d.osn", From::Computer,
       FolderReplacedByLink(), {kOffer},
       {osnSessionRepair::MismatchMessage, NotSaved("d.osn", kLinkForFolder), osnSessionRepair::NotSavedMessage},
       Via::Repair},
      {"a session's folder off the program's volume replaced by a plain folder of its name", true, "vol/sub/b.osn",
       From::Computer,
       [](const Fixture& f, Mounts&) {
         ASSERT_EQ(::rename(f.At("vol/sub"), f.At("vol/sub.old")), 0);
         ASSERT_EQ(::mkdir(f.At("vol/sub"), 0755), 0);
       },
       {kOffer}, {NotSaved("b.osn", "its folder was moved or replaced since it was opened.")}},
      {"a mount over a device session's folder", true, "vol/sub/b.osn", From::Device,
       BindOver("vol/sub", "vol/elsewhere"), {kOffer}, {NotSaved("b.osn", kAnotherVolume)}},
      {"a file of the computer mounted over a device session's file", true, "vol/a.osn", From::Device,
       BindOver("vol/a.osn", "home/victim.osn"), {kOffer}, {NotSaved("a.osn", kAnotherVolume)}},
      {"a device session saved as into a folder of the device with a mount over it", true, "vol/a.osn", From::Device,
       BindOver("vol/sub", "home/other"), {"vol/sub/a.osn"}, {NotSaved("a.osn", kMountInside)}},
      {"a computer session saved as into a folder of the device with a mount over it", true, "home/work/a.osn",
       From::Computer, BindOver("vol/sub", "home/other"), {"vol/sub/a.osn"}, {NotSaved("a.osn", kMountInside)}},
      {"a device session saved as into a folder that is a link on the device", true, "vol/a.osn", From::Device,
       LinkAt("vol/Sessions", "home/other"), {"vol/Sessions/a.osn"},
       {NotSaved("a.osn", LinkOnDevice("Sessions", "home/other"))}},
      {"a computer session saved as into a folder that is a link on the device", true, "home/work/a.osn",
       From::Computer, LinkAt("vol/Sessions", "home/other"), {"vol/Sessions/a.osn"},
       {NotSaved("a.osn", LinkOnDevice("Sessions", "home/other"))}},
      {"a device session saved as onto a link on the device", true, "vol/a.osn", From::Device,
       LinkAt("vol/share.osn", "home/victim.osn"), {"vol/share.osn"},
       {NotSaved("share.osn", LinkOnDevice("share.osn", "home/victim.osn"))}},
      {"a computer session saved as onto a link on the device", true, "home/work/a.osn", From::Computer,
       LinkAt("vol/share.osn", "home/victim.osn"), {"vol/share.osn"},
       {NotSaved("share.osn", LinkOnDevice("share.osn", "home/victim.osn"))}},
      {"the session's file replaced by a link to another file", false, "home/work/a.osn", From::Computer,
       [](const Fixture& f, Mounts&) {
         ASSERT_EQ(::unlink(f.At("home/work/a.osn")), 0);
         MakeLink("d.osn", f.At("home/work/a.osn"));
       },
       {kOffer}, {NotSaved("a.osn", kLinkForFile)}},
      {"a session opened through a link, the link pointed at another file since", false, "home/link.osn",
       From::Computer,
       [](const Fixture& f, Mounts&) {
         ASSERT_EQ(::unlink(f.At("home/link.osn")), 0);
         MakeLink("work/d.osn", f.At("home/link.osn"));
       },
       {kOffer}, {NotSaved("link.osn", kLinkForFile)}},
      {"saved as onto a link that leads into a missing folder", false, "home/work/a.osn", From::Computer,
       LinkWithText("home/new.osn", "gone/new.osn"), {"home/new.osn"},
       {NotSaved("new.osn",
                 "it is a link to " + Platform::Quoted("<top>/home/gone/new.osn") + ", which leads nowhere.")}},
      {"saved as onto a link to a missing file", false, "home/work/a.osn", From::Computer,
       LinkAt("home/new.osn", "home/missing.osn"), {"home/new.osn"},
       {NotSaved("new.osn",
                 "it is a link to " + Platform::Quoted("<top>/home/missing.osn") + ", which leads nowhere.")}},
      {"after the device is gone, the dialog asks again in the home folder", true, "vol/a.osn", From::Device,
       [](const Fixture& f, Mounts& m) { ASSERT_TRUE(m.Unmount(f.Text("vol"))); }, {kOffer},
       {NotSaved("a.osn", "the device is gone.")}, Via::Save, true},
  };
  return rows;
}

class SaveWhere : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window->CheckForOrivenTimer()->stop();  // the real watch would take the stand-in device off the list
    Globals::OrivenVols.clear();
  }
  void TearDown() override {
    repair.reset();
    Globals::OrivenVols.clear();
    WindowTest::TearDown();
  }
  // Runs one case in a fixture of its own, in the working folder (whose volume the
  // program holds: a session's folder there is kept open, see FileIdentity).
  void Run(const Row& row) {
    SCOPED_TRACE(row.what);
    QTemporaryDir dir(QDir::current().filePath("save-where-XXXXXX"));
    Fixture f{QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath())};
    Mounts mounts;
    for (const char* folder : {"home/work", "home/other", "vol"}) fs::create_directories(f.At(folder).toStdString());
    if (row.onMounts) {
      ASSERT_TRUE(mounts.Tmpfs(f.Text("vol")));
    }
    for (const char* folder : {"vol/sub", "vol/elsewhere"}) fs::create_directories(f.At(folder).toStdString());
    const char* files[] = {"home/work/a.osn", "home/other/a.osn", "home/work/d.osn", "home/other/d.osn",
                           "home/victim.osn", "vol/a.osn", "vol/sub/b.osn", "vol/elsewhere/b.osn"};
    quint16 secs = 1;
    for (const char* name : files) WriteBytes(f.Text(name), VolumeFolder::Session(secs++));
    WriteBytes(f.Text("home/work/d.osn"), WithCount(ExampleV1(), 4));  // promises more segments than it holds
    MakeLink("work/a.osn", f.At("home/link.osn"));
    Globals::OrivenVols.clear();
    if (row.onMounts) Globals::OrivenVols = {MakeVolume(f.Text("vol"))};

    if (row.via == Via::Repair) {
      repair = std::make_unique<osnSessionRepair>(
          osnSessionRepair::Hooks{{}, [this] { return window->Save(); }, [this](int code) { quits.push_back(code); }});
      repair->Install();
    }
    const QByteArray opened = f.At(row.open);
    if (row.from == From::Device)
      App::Instance()->Event_OpenDocument(opened, Platform::FileSystemAt(f.At("vol")));
    else
      App::Instance()->Event_OpenDocument(opened);
    ASSERT_TRUE(Globals::CurSession);
    ASSERT_EQ(Globals::CurSession->FilePath, opened);
    if (row.via == Via::Save) {
      table().SetCell(1, 2, "9.00");
      osnSession::Update(*window);
    }
    dialogs.messages.clear();
    dialogs.saveRequests.clear();
    dialogs.savePaths.clear();
    for (const char* answer : row.answers)
      dialogs.savePaths.push_back(answer ? f.Text(answer) : FakeDialogs::TakeTheOffer);
    std::map<std::string, std::string> before;
    bool changed = false;
    dialogs.onSaveFile = [&] {
      if (changed) return;
      changed = true;
      row.whileAsked(f, mounts);
      before = Snapshot(f.top);
    };

    if (row.via == Via::Save) {
      window->Save();
    } else {
      ASSERT_TRUE(repair->Requested());
      const QDeadlineTimer deadline(2000);
      while (quits.empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      EXPECT_EQ(quits, std::vector<int>{0});
    }
    ASSERT_TRUE(changed);
    EXPECT_EQ(Differences(before, Snapshot(f.top)), "");
    EXPECT_EQ(dialogs.messages.join("\n---\n").toStdString(),
              row.told.join("\n---\n").replace("<top>", QFile::decodeName(f.top)).toStdString());
    if (row.askedAgainAtHome) {
      ASSERT_EQ(dialogs.saveRequests.size(), 2);
      EXPECT_EQ(dialogs.saveRequests[1].section('|', 0, 0), QDir::homePath());
    }
    dialogs.onSaveFile = nullptr;
    repair.reset();
    quits.clear();
  }

  // Opens vol/work/a.osn of the fixture, as a session of the device volume vol (listed
  // by the device watch) or of the computer, and edits it.
  void OpenAndEdit(const Fixture& f, From from) {
    Globals::OrivenVols.clear();
    if (from == From::Device) {
      Globals::OrivenVols = {MakeVolume(f.Text("vol"))};
      App::Instance()->Event_OpenDocument(f.At("vol/work/a.osn"), Platform::FileSystemAt(f.At("vol")));
    } else {
      App::Instance()->Event_OpenDocument(f.At("vol/work/a.osn"));
    }
    if (!Globals::CurSession) return;
    table().SetCell(1, 2, "9.00");
    osnSession::Update(*window);
  }

  FakeLauncher launcher;
  std::unique_ptr<osnSessionRepair> repair;
  std::vector<int> quits;
};

// Whether this process may mount (a tmpfs in a folder of its own).
bool CanMount() {
  QTemporaryDir probe;
  Mounts m;
  return m.Tmpfs(probe.path());
}

// The real save dialog, answered as a user answers it each time it comes up: the offer
// taken (Return in the name field, and Yes should it ask whether to replace the file)
// or cancelled. Records the folder it came up in; every other dialog is the fixture's
// fake.
class RealSaveDialog final : public Platform::Dialogs {
 public:
  explicit RealSaveDialog(FakeDialogs& rest) : rest_(rest) {
    Platform::SetDialogs(nullptr);
    real_ = &Platform::dialogs();
    Platform::SetDialogs(this);
  }
  ~RealSaveDialog() override { Platform::SetDialogs(&rest_); }
  RealSaveDialog(const RealSaveDialog&) = delete;
  RealSaveDialog& operator=(const RealSaveDialog&) = delete;
  void Message(const QString& text, const QString& title, Icon icon) override { rest_.Message(text, title, icon); }
  Answer AskYesNoCancel(const QString& text, const QString& title) override {
    return rest_.AskYesNoCancel(text, title);
  }
  QString OpenFile(const QString& filter) override { return rest_.OpenFile(filter); }
  bool SelectColor(QColor& colour, const QString& prompt, QWidget* over) override {
    return rest_.SelectColor(colour, prompt, over);
  }
  QString SaveFile(const QString& folder, const QString& name, const QString& filter) override {
    const bool take = !takes.empty() && takes.front();
    if (!takes.empty()) takes.pop_front();
    QFileDialog* answered = nullptr;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* replace = qobject_cast<QMessageBox*>(modal)) {
        if (QAbstractButton* yes = replace->button(QMessageBox::Yes)) yes->click();
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog || dialog == answered) return;
      answered = dialog;
      shownIn << dialog->directory().absolutePath();
      auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (!take || !field) {
        dialog->reject();
        return;
      }
      // Typed apart from this answer, so that a question the dialog asks then is answered.
      QTimer::singleShot(0, field, [field] { QTest::keyClick(field, Qt::Key_Return); });
      QTimer::singleShot(2000, dialog, &QDialog::reject);  // should it stay up
    });
    user.start();
    return real_->SaveFile(folder, name, filter);
  }
  std::deque<bool> takes;  // for each dialog in turn: its offer taken, or it is cancelled
  QStringList shownIn;     // the folder each dialog came up in

 private:
  FakeDialogs& rest_;
  Platform::Dialogs* real_ = nullptr;
};

// 21 folders one in another in the folder open as top, each name 200 bytes long: the
// bottom lies deeper than a path can name. Removed when it ends (empty by then).
class DeepFolders {
 public:
  explicit DeepFolders(int top) {
    folders_.push_back(::fcntl(top, F_DUPFD_CLOEXEC, 0));
    for (int i = 0; i < 21; ++i) {
      EXPECT_EQ(::mkdirat(folders_.back(), kName.constData(), 0755), 0);
      folders_.push_back(::openat(folders_.back(), kName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
  }
  ~DeepFolders() {
    for (size_t i = folders_.size() - 1; i > 0; --i) {
      ::close(folders_[i]);
      ::unlinkat(folders_[i - 1], kName.constData(), AT_REMOVEDIR);
    }
    ::close(folders_[0]);
  }
  DeepFolders(const DeepFolders&) = delete;
  DeepFolders& operator=(const DeepFolders&) = delete;
  int Bottom() const { return folders_.back(); }

 private:
  inline static const QByteArray kName = QByteArray(200, 'd');
  std::vector<int> folders_;
};
QByteArray ContentAt(int dir, const char* name) {
  QFile f;
  const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return "(cannot be read)";
  return f.readAll();
}
}  // namespace

// Ctrl+S, Return, with the real save dialog, after the session's folder was moved or
// renamed (as in a file manager): the dialog comes up in the folder where it lies now,
// and the offer taken there saves the user's file. Where the folder cannot be found
// or the dialog cannot show it, the user is told before any file is written, and the
// dialog asked afterwards starts in the home folder.
TEST_F(SaveWhere, TheOfferedNameIsTheSessionsFileWhereItsFolderLiesNow) {
  QTemporaryDir settings;  // the dialog keeps its last folder in Qt's settings: here
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  const QByteArray home = qgetenv("HOME");
  const QString moved = "its folder was moved or removed since it was opened.";
  const struct {
    const char* what;
    // top: the fixture's folder, open; deep: the folders it makes deeper than a path can name
    std::function<void(const Fixture&, int top, std::unique_ptr<DeepFolders>& deep)> move;
    const char* savedAt;  // the user's file where it lies now; nothing when told instead
    QString told;
  } cases[] = {
      {"its folder renamed",
       [](const Fixture& f, int, auto&) { ASSERT_EQ(::rename(f.At("home/work"), f.At("home/renamed")), 0); },
       "home/renamed/a.osn", "File Saved As " + Platform::Quoted("a.osn") + "."},
      {"its folder moved into another one",
       [](const Fixture& f, int, auto&) { ASSERT_EQ(::rename(f.At("home/work"), f.At("home/other/work")), 0); },
       "home/other/work/a.osn", "File Saved As " + Platform::Quoted("a.osn") + "."},
      {"its folder removed",
       [](const Fixture& f, int, auto&) { fs::remove_all(f.At("home/work").toStdString()); }, nullptr,
       NotSaved("a.osn", moved)},
      {"its folder removed, and another one made under the name the system gives it then",
       [](const Fixture& f, int, auto&) {
         fs::remove_all(f.At("home/work").toStdString());
         fs::create_directories(f.At("home/work (deleted)").toStdString());
       },
       nullptr, NotSaved("a.osn", moved)},
      {"its folder moved deeper than a path can name",
       [](const Fixture&, int top, std::unique_ptr<DeepFolders>& deep) {
         deep = std::make_unique<DeepFolders>(top);
         ASSERT_EQ(::renameat(top, "home/work", deep->Bottom(), "work"), 0);
       },
       nullptr,
       NotSaved("a.osn", "its folder lies deeper than the save dialog can show (its path is longer than 4,096 "
                         "bytes).")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir(QDir::current().filePath("save-where-XXXXXX"));
    const Fixture f{QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath())};
    for (const char* folder : {"home/work", "home/other", "user"}) fs::create_directories(f.At(folder).toStdString());
    WriteBytes(f.Text("home/work/a.osn"), VolumeFolder::Session(1));
    qputenv("HOME", f.At("user"));
    App::Instance()->Event_OpenDocument(f.At("home/work/a.osn"));
    ASSERT_TRUE(Globals::CurSession);
    table().SetCell(1, 2, "9.00");
    osnSession::Update(*window);
    const Platform::Descriptor top{::open(f.top.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    std::unique_ptr<DeepFolders> deep;
    c.move(f, top.fd(), deep);
    std::map<std::string, std::string> want = Snapshot(f.At("home"));
    if (c.savedAt) want[std::string(c.savedAt).substr(5)] = "file " + Globals::CurSession->Raw.toStdString();
    dialogs.messages.clear();
    RealSaveDialog user(dialogs);
    user.takes = {c.savedAt != nullptr};
    EXPECT_EQ(window->Save(), c.savedAt != nullptr);
    EXPECT_EQ(Differences(want, Snapshot(f.At("home"))), "");
    EXPECT_EQ(dialogs.messages.join("\n---\n").toStdString(), c.told.toStdString());
    EXPECT_EQ(user.shownIn.join('\n').toStdString(),
              (c.savedAt ? f.Text(c.savedAt).section('/', 0, -2) : f.Text("user")).toStdString());
    if (c.savedAt) {
      EXPECT_EQ(Globals::CurSession->FilePath.toStdString(), f.At(c.savedAt).toStdString());
    }
    if (deep) {
      EXPECT_EQ(ContentAt(deep->Bottom(), "work/a.osn"), VolumeFolder::Session(1));
      ::renameat(deep->Bottom(), "work", top.fd(), "home/work");
    }
  }
  qputenv("HOME", home);
}

// Ctrl+S, Return, with the real save dialog, after the session's file was deleted or
// renamed away (in a file manager, by a sync tool, or by a failed save on a card): the
// dialog offers its name in its folder, and taking it writes the session there anew,
// as any new name is written. A file it was renamed to keeps its bytes.
TEST_F(SaveWhere, ASessionWhoseFileIsGoneIsSavedUnderItsOwnName) {
  QTemporaryDir settings;  // the dialog keeps its last folder in Qt's settings: here
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  const struct {
    const char* what;
    From from;
    std::function<void(const Fixture&)> gone;
  } cases[] = {
      {"the file deleted", From::Computer, [](const Fixture& f) { ASSERT_EQ(::unlink(f.At("vol/work/a.osn")), 0); }},
      {"the file renamed away", From::Computer,
       [](const Fixture& f) { ASSERT_EQ(::rename(f.At("vol/work/a.osn"), f.At("vol/work/b.osn")), 0); }},
      {"the file of a session of the device deleted", From::Device,
       [](const Fixture& f) { ASSERT_EQ(::unlink(f.At("vol/work/a.osn")), 0); }},
  };
  const bool mounts = CanMount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.from == From::Device && !mounts) {
      std::printf("[ SKIPPED  ] %s: cannot mount a tmpfs here (needs root)\n", c.what);
      continue;
    }
    // In the working folder, whose volume the program holds; the device a tmpfs.
    QTemporaryDir dir(QDir::current().filePath("save-where-XXXXXX"));
    const Fixture f{QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath())};
    fs::create_directories(f.At("vol").toStdString());
    Mounts m;
    if (c.from == From::Device) {
      ASSERT_TRUE(m.Tmpfs(f.Text("vol")));
    }
    fs::create_directories(f.At("vol/work").toStdString());
    WriteBytes(f.Text("vol/work/a.osn"), VolumeFolder::Session(1));
    OpenAndEdit(f, c.from);
    ASSERT_TRUE(Globals::CurSession);
    c.gone(f);
    std::map<std::string, std::string> want = Snapshot(f.top);
    want["vol/work/a.osn"] = "file " + Globals::CurSession->Raw.toStdString();
    dialogs.messages.clear();
    {
      RealSaveDialog user(dialogs);
      user.takes = {true};
      EXPECT_TRUE(window->Save());
      EXPECT_EQ(user.shownIn.join('\n').toStdString(), f.Text("vol/work").toStdString());
    }
    EXPECT_EQ(Differences(want, Snapshot(f.top)), "");
    EXPECT_EQ(dialogs.messages.join("\n---\n").toStdString(),
              ("File Saved As " + Platform::Quoted("a.osn") + ".").toStdString());
    EXPECT_EQ(Globals::CurSession->FilePath.toStdString(), f.At("vol/work/a.osn").toStdString());
    EXPECT_FALSE(window->ContentsChanged());
    // Saved again, it is the session's own file.
    table().SetCell(1, 2, "8.00");
    osnSession::Update(*window);
    dialogs.messages.clear();
    dialogs.savePaths = {FakeDialogs::TakeTheOffer};
    EXPECT_TRUE(window->Save());
    QFile saved(f.Text("vol/work/a.osn"));
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), Globals::CurSession->Raw);
    Globals::OrivenVols.clear();
  }
}

// A session's folder on a volume other than the one the program works on (a stick, a
// card) is not kept open: the volume can be unmounted (ejected) while the session is
// open, whether it came from the device watch's volume or another. So where its
// folder was moved cannot be told: the save says so and writes nothing.
TEST_F(SaveWhere, ASessionKeepsNoVolumeFromBeingUnmounted) {
  if (!CanMount()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  for (const From from : {From::Computer, From::Device}) {
    SCOPED_TRACE(from == From::Device ? "a session of the device" : "a session of another volume");
    QTemporaryDir dir(QDir::current().filePath("save-where-XXXXXX"));
    const Fixture f{QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath())};
    fs::create_directories(f.At("vol").toStdString());
    Mounts mounts;
    ASSERT_TRUE(mounts.Tmpfs(f.Text("vol")));
    fs::create_directories(f.At("vol/work").toStdString());
    WriteBytes(f.Text("vol/work/a.osn"), VolumeFolder::Session(1));
    OpenAndEdit(f, from);
    ASSERT_TRUE(Globals::CurSession);
    ASSERT_EQ(::rename(f.At("vol/work"), f.At("vol/renamed")), 0);
    const std::map<std::string, std::string> before = Snapshot(f.top);
    dialogs.messages.clear();
    dialogs.saveRequests.clear();
    EXPECT_FALSE(window->Save());  // the dialog asked afterwards is cancelled
    EXPECT_EQ(Differences(before, Snapshot(f.top)), "");
    EXPECT_EQ(dialogs.messages.join("\n---\n").toStdString(),
              NotSaved("a.osn", "its folder was moved or removed since it was opened.").toStdString());
    ASSERT_EQ(dialogs.saveRequests.size(), 1);
    EXPECT_EQ(dialogs.saveRequests[0].section('|', 0, 0).toStdString(), QDir::homePath().toStdString());
    EXPECT_EQ(::umount2(f.At("vol").constData(), 0), 0) << std::strerror(errno);
    Globals::OrivenVols.clear();
  }
}

TEST_F(SaveWhere, EachSaveWritesOnlyTheFileMeant) {
  for (const Row& row : Rows())
    if (!row.onMounts) Run(row);
}

TEST_F(SaveWhere, EachSaveOnAMountedVolumeWritesOnlyTheFileMeant) {
  if (!CanMount()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  for (const Row& row : Rows())
    if (row.onMounts) Run(row);
}

// A name reached through a link of the computer is saved where the link leads. Saved
// so onto a device volume, the session becomes one of that device's, with the
// volume's file system as it is mounted now (not the one the session came from), so
// that its next save is held to that device's rules.
TEST_F(SaveWhere, ASaveAsOntoADeviceMakesTheSessionOneOfThatDevices) {
  if (!CanMount()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  QTemporaryDir dir;
  const Fixture f{QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath())};
  for (const char* folder : {"home/work", "vol", "vol2"}) fs::create_directories(f.At(folder).toStdString());
  Mounts mounts;
  for (const char* volume : {"vol", "vol2"}) ASSERT_TRUE(mounts.Tmpfs(f.Text(volume)));
  fs::create_directories(f.At("vol/sub").toStdString());
  MakeLink("../vol", f.At("home/stick"));
  Globals::OrivenVols = {MakeVolume(f.Text("vol")), MakeVolume(f.Text("vol2"))};
  const struct {
    const char* what;
    const char* open;
    bool fromDevice;
  } cases[] = {{"a session of the computer's own", "home/work/a.osn", false},
               {"a session of another device", "vol2/x.osn", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(f.Text(c.open), VolumeFolder::Session(3));
    if (c.fromDevice)
      App::Instance()->Event_OpenDocument(f.At(c.open), Platform::FileSystemAt(f.At("vol2")));
    else
      App::Instance()->Event_OpenDocument(f.At(c.open));
    ASSERT_TRUE(Globals::CurSession);
    table().SetCell(1, 2, "9.00");
    osnSession::Update(*window);
    dialogs.messages.clear();
    dialogs.savePaths = {f.Text("home/stick/sub/new.osn")};
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(dialogs.messages, QStringList("File Saved As " + Platform::Quoted("new.osn") + "."));
    QFile saved(f.Text("vol/sub/new.osn"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), Globals::CurSession->Raw);
    EXPECT_EQ(Globals::CurSession->FilePath, f.At("home/stick/sub/new.osn"));
    const std::optional<Platform::VolumeFileSystem> device = Globals::CurSession->FileId.Volume;
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->Root, f.At("vol"));
    EXPECT_TRUE(device->Id == Platform::FileSystemAt(f.At("vol"))->Id);
    ::unlink(f.At("vol/sub/new.osn"));
  }
}

// Saved as through another mount of a device's file system (a folder of it mounted
// again elsewhere, the whole of it mounted a second time), a session is the device's
// as reached through that mount: taking the offered name saves it there again.
TEST_F(SaveWhere, ASaveAsThroughAnotherMountOfADeviceIsSavedAgainThroughIt) {
  if (!CanMount()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  QTemporaryDir dir;
  const Fixture f{QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath())};
  for (const char* folder : {"home/work", "home/bound", "home/again", "vol"})
    fs::create_directories(f.At(folder).toStdString());
  Mounts mounts;
  ASSERT_TRUE(mounts.Tmpfs(f.Text("vol")));
  fs::create_directories(f.At("vol/sub").toStdString());
  ASSERT_TRUE(mounts.Bind(f.Text("vol/sub"), f.Text("home/bound")));
  ASSERT_TRUE(mounts.Bind(f.Text("vol"), f.Text("home/again")));
  Globals::OrivenVols = {MakeVolume(f.Text("vol"))};
  WriteBytes(f.Text("home/work/a.osn"), VolumeFolder::Session(3));
  const struct {
    const char* savedAs;
    const char* onDevice;
  } cases[] = {{"home/bound/new.osn", "vol/sub/new.osn"}, {"home/again/sub/new.osn", "vol/sub/new.osn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.savedAs);
    App::Instance()->Event_OpenDocument(f.At("home/work/a.osn"));
    ASSERT_TRUE(Globals::CurSession);
    for (const QString& answer : {f.Text(c.savedAs), FakeDialogs::TakeTheOffer}) {
      SCOPED_TRACE(answer.toStdString());
      table().SetCell(1, 2, answer == FakeDialogs::TakeTheOffer ? "8.00" : "9.00");
      osnSession::Update(*window);
      dialogs.messages.clear();
      dialogs.savePaths = {answer};
      EXPECT_TRUE(window->Save());
      EXPECT_EQ(dialogs.messages, QStringList("File Saved As " + Platform::Quoted("new.osn") + "."));
      QFile saved(f.Text(c.onDevice));
      EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
      EXPECT_EQ(saved.readAll(), Globals::CurSession->Raw);
      EXPECT_EQ(Globals::CurSession->FilePath, f.At(c.savedAs));
      EXPECT_TRUE(Globals::CurSession->FileId.Volume.has_value());
    }
    ::unlink(f.At(c.onDevice));
  }
  Globals::OrivenVols.clear();
}

// However often a session is edited and saved, its folder is kept open once (the undo
// history's snapshots name the file saved last, not the folders of earlier saves).
TEST_F(SaveWhere, ASessionSavedAgainAndAgainKeepsItsFolderOpenOnce) {
  QTemporaryDir folder(QDir::current().filePath("save-where-XXXXXX"));
  const QByteArray path = QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath());
  WriteBytes(folder.filePath("a.osn"), VolumeFolder::Session(1));
  App::Instance()->Event_OpenDocument(path + "/a.osn");
  ASSERT_TRUE(Globals::CurSession);
  const auto openOnFolder = [&path] {
    int n = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ignored;
      n += fs::read_symlink(fd.path(), ignored) == path.toStdString();
    }
    return n;
  };
  EXPECT_EQ(openOnFolder(), 1);
  for (int i = 0; i < 10; ++i) {
    table().SetCell(1, 2, QString::number(i + 2) + ".00");
    osnSession::Update(*window);
    dialogs.savePaths = {FakeDialogs::TakeTheOffer};
    ASSERT_TRUE(window->Save());
  }
  EXPECT_EQ(osnSession::UndoBuffer.size(), 10u);
  EXPECT_EQ(openOnFolder(), 1);
}
