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
#include "platform/NativeFiles.h"
#include "shell/osnSessionRepair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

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
  return "The file '" + name + "' was not saved: " + why + "\n\nChoose another name to save it as.";
}
QString LinkOnDevice(const QString& name, const QString& target) {
  return "'" + name + "' on the device is a link to '<top>/" + target + "', which a save does not follow.";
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
      {"saved as onto a link that leads into a missing folder", false, "home/work/a.osn", From::Computer,
       LinkWithText("home/new.osn", "gone/new.osn"), {"home/new.osn"},
       {NotSaved("new.osn", "it is a link to '<top>/home/gone/new.osn', which leads nowhere.")}},
      {"saved as onto a link to a missing file", false, "home/work/a.osn", From::Computer,
       LinkAt("home/new.osn", "home/missing.osn"), {"home/new.osn"},
       {NotSaved("new.osn", "it is a link to '<top>/home/missing.osn', which leads nowhere.")}},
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
  // Runs one case in a fixture of its own.
  void Run(const Row& row) {
    SCOPED_TRACE(row.what);
    QTemporaryDir dir;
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
}  // namespace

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
    EXPECT_EQ(dialogs.messages, QStringList("File Saved As 'new.osn'."));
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
