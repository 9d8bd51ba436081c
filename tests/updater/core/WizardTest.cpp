#include "updater/core/ChosenImage.h"
#include "updater/core/FirmwareImages.h"
#include "updater/core/ReadHeader.h"
#include "updater/core/Texts.h"
#include "updater/core/Wizard.h"

#include "updater/core/FakeServices.h"
#include "updater/core/FakeVolumes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace Flashwell;

namespace {
class RecordingView : public WizardView {
 public:
  void ShowPage(int p) override { page = p; }
  void SetText(const std::string& c, const std::string& t) override { texts[c] = t; }
  void SetProgressVisible(const std::string& b, bool v) override { bars[b] = v; }
  void SetWaitCursor(bool w) override { wait = w; }
  void SetButtonEnabled(bool e) override { enabled = e; }
  void SetButtonCaption(const std::string& c) override { caption = c; }
  void StopTimer() override { timerStopped = true; }
  void Quit(int code) override { exitCode = code; }
  int page = 0, exitCode = -1;
  std::map<std::string, std::string> texts;
  std::map<std::string, bool> bars;
  bool wait = false, enabled = true, timerStopped = false;
  std::string caption = "Next>";
};

class WizardTest : public ::testing::Test {
 protected:
  WizardTest() {
    std::filesystem::create_directories(dir);
    volumes.Add("/media/dev", "ZUVA Update", {"firmware.bin"});
    for (const char* name : {"OrivenFW2.12.bin", "SelvraFW1.05-INT.bin", "picked.BiN", "notes.txt"}) {
      std::ofstream(std::filesystem::path(dir) / name, std::ios::binary) << "HEADERBYTES! 2.12 " << name;
      volumes.files.insert(Path(name));
    }
  }
  ~WizardTest() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }
  // Clicks through to page 2 with the built-in image.
  void ToPageTwo() {
    wizard.Next();
    wizard.Next();
    ASSERT_EQ(view.page, 2);
  }

  const std::string dir = (std::filesystem::temp_directory_path() / "flashwell_wizard_test").string();
  RecordingView view;
  FakeVolumes volumes;
  FakeStep step;
  FakeAsk ask;
  FakeKeys keys;
  FakeResources resources{dir};
  Wizard wizard{WizardServices{&view, &volumes, &step, &step, &ask, &keys, &resources, "\n"}};
};

// A wizard with fakes of its own, for one case of a table: the device "/media/dev" holds
// the old firmware; the firmware files are those of the fixture.
struct OwnWizard {
  OwnWizard(const std::set<std::string>& files, Resources& resources)
      : device(vols.Add("/media/dev", "ZUVA Update", {"firmware.bin"})),
        wizard{WizardServices{&view, &vols, &step, &step, &ask, &keys, &resources, "\n"}} {
    vols.files = files;
  }
  // Finds the device, empties it and copies the built-in image: page 4.
  void ToPageFour() {
    wizard.Next();
    wizard.Next();
    wizard.Next();
    device.Items = {"OrivenFW2.12.bin"};
    step.Finish();
  }
  RecordingView view;
  FakeVolumes vols;
  FakeVolumes::Vol& device;
  FakeStep step;
  FakeAsk ask;
  FakeKeys keys;
  Wizard wizard;
};
}  // namespace

TEST_F(WizardTest, TimerFindsTheDeviceAndKeepsPageOne) {
  wizard.TimerTick();
  EXPECT_EQ(view.page, 1);
  EXPECT_EQ(view.texts["Header1"], "Oriven Found!");
  EXPECT_EQ(view.texts["Header5"], "Oriven Ejected");
  volumes.Unplug("/media/dev");
  wizard.TimerTick();
  EXPECT_EQ(view.page, 1);
  EXPECT_EQ(wizard.Vol(), "");
  EXPECT_EQ(wizard.DeviceName(), "Oriven");
}

TEST_F(WizardTest, NotFoundOnPageZero) {
  volumes.Unplug("/media/dev");
  wizard.Next();
  EXPECT_EQ(view.page, 0);
  ASSERT_EQ(ask.messages.size(), 1u);
  EXPECT_EQ(ask.messages[0], NotFoundMessage("\n"));
}

TEST_F(WizardTest, CancelledDialogReturnsToPageZeroWithTheTimerOff) {
  keys.shift = true;
  wizard.Next();
  wizard.Next();
  EXPECT_EQ(ask.opened, std::vector<std::string>{"binary/QV_FW .bin"});
  EXPECT_EQ(view.page, 0);
  EXPECT_TRUE(view.timerStopped);
  EXPECT_TRUE(ask.messages.empty());
  wizard.TimerTick();
  EXPECT_EQ(view.page, 0);
}

// A chosen file whose name does not end in ".bin" is refused, saying why; the page stays 1
// and nothing is deleted. A name ending in a dot or a space is one of them.
TEST_F(WizardTest, ANameNotEndingInBinIsRefusedSayingWhy) {
  for (const char* name : {"notes.txt", "fw.bin.", "fw.bin ", "fw.bin.txt", "bin"}) {
    SCOPED_TRACE(name);
    OwnWizard o(volumes.files, resources);
    o.vols.files.insert(Path(name));
    o.step.images[Path(name)] = std::make_shared<std::string>("HEADERBYTES! 2.13 a picked image");
    o.device.Label = "ZVR-Update";  // Selvra-SD: its image is not in the resources
    o.ask.answers = {Path(name)};
    o.wizard.Next();
    o.wizard.Next();
    EXPECT_EQ(o.view.page, 1);
    EXPECT_EQ(o.ask.messages, std::vector<std::string>{BadImageMessage(NotFirmwareNameProblem(name), "\n")});
    EXPECT_EQ(o.device.Items, std::vector<std::string>{"firmware.bin"});
    EXPECT_EQ(o.view.texts.count("Label2b"), 0u);
  }
}

TEST_F(WizardTest, EmptyDeviceNameGoesToTheDialogAndAVanishedDeviceToPageZero) {
  wizard.TimerTick();
  volumes.Find("/media/dev")->Label = "SOMETHING";
  wizard.TimerTick();  // a candidate with an unlisted label: no device, no model
  EXPECT_EQ(wizard.DeviceName(), "");
  EXPECT_EQ(view.page, 1);
  ask.answers = {Path("picked.BiN")};
  wizard.Next();
  EXPECT_EQ(ask.opened.size(), 1u);
  EXPECT_EQ(view.page, 0);
  ASSERT_EQ(ask.messages.size(), 1u);
  EXPECT_EQ(ask.messages[0].rfind("QV Device Not Found!", 0), 0u);
  EXPECT_EQ(volumes.Find("/media/dev")->Items, std::vector<std::string>{"firmware.bin"});  // nothing deleted
}

TEST_F(WizardTest, HappyPath) {
  volumes.Find("/media/dev")->Items = {"firmware.bin", ".Trash"};
  wizard.Next();  // not the device while it holds two items
  EXPECT_EQ(view.page, 0);
  volumes.Find("/media/dev")->Items = {"firmware.bin"};
  ask.messages.clear();
  wizard.Next();
  EXPECT_EQ(view.page, 1);
  wizard.Next();
  EXPECT_EQ(view.page, 2);
  EXPECT_TRUE(ask.opened.empty());
  EXPECT_EQ(view.texts["Label2b"], "Update to FW Version: 2.12 OrivenFW2.");
  EXPECT_TRUE(volumes.Find("/media/dev")->Items.empty());

  wizard.Next();
  EXPECT_EQ(view.page, 3);
  EXPECT_TRUE(view.bars["ProgressBar1"]);
  EXPECT_TRUE(view.wait);
  EXPECT_FALSE(view.enabled);
  wizard.Next();  // ignored while copying
  EXPECT_EQ(step.starts.size(), 1u);
  volumes.Find("/media/dev")->Items = {"OrivenFW2.12.bin"};
  step.Finish();
  EXPECT_EQ(view.page, 4);
  EXPECT_EQ(volumes.Find("/media/dev")->Items, std::vector<std::string>{"OrivenFW2.12.bin"});
  EXPECT_FALSE(view.bars["ProgressBar1"]);
  EXPECT_FALSE(view.wait);
  EXPECT_TRUE(view.enabled);

  wizard.Next();
  EXPECT_TRUE(view.bars["ProgressBar2"]);
  wizard.Next();  // ignored while ejecting
  step.Finish({StepResult::Kind::Failed, "target is busy", 1});
  EXPECT_EQ(view.page, 4);
  ASSERT_EQ(ask.messages.size(), 1u);
  EXPECT_EQ(ask.messages[0], EjectFailureMessage("Oriven", "target is busy", "\n"));
  EXPECT_FALSE(view.bars["ProgressBar2"]);
  wizard.Next();  // retry
  volumes.Unplug("/media/dev");  // what an eject does
  step.Finish();
  EXPECT_EQ(view.page, 5);
  EXPECT_EQ(view.caption, "DONE!");
  EXPECT_EQ(step.starts.size(), 3u);
  wizard.Next();
  EXPECT_EQ(view.exitCode, 0);
  EXPECT_EQ(view.page, 5);
}

// Every outcome of the copy leaves a way on: the message, then what the user does, then
// Next does the useful thing (copies again, or looks at the volume again).
TEST_F(WizardTest, EveryCopyOutcomeLeavesAWayOn) {
  using enum StepResult::Kind;
  const struct {
    StepResult::Kind outcome;
    const char* reason;
    std::vector<std::string> after;
    std::string message;
    int page;                           // after the message
    std::vector<std::string> userLeaves;  // on the device, before the next click
    int pageAfterNext;
    std::size_t copies;  // started in all
  } cases[] = {
      {Failed, "No space left on device", {}, CopyErrorMessage("No space left on device", "\n"), 2, {}, 3, 2},
      {Mismatch, "", {}, NotCopiedMessage("\n"), 2, {}, 3, 2},
      {Ok, "", {"OrivenFW2.12.bin", "photo.jpg"}, OtherItemsMessage({"photo.jpg"}, "\n"), 3, {"OrivenFW2.12.bin"}, 4, 1},
      {Ok, "", {}, NotCopiedMessage("\n"), 2, {}, 3, 2},
      {Ok, "", {"other.bin"}, NotCopiedMessage("\n"), 2, {}, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    OwnWizard o(volumes.files, resources);
    o.wizard.Next();
    o.wizard.Next();
    o.wizard.Next();
    o.device.Items = c.after;
    o.step.Finish({c.outcome, c.reason, 0});
    EXPECT_EQ(o.view.page, c.page);
    ASSERT_EQ(o.ask.messages.size(), 1u);
    EXPECT_EQ(o.ask.messages[0], c.message);
    EXPECT_FALSE(o.view.bars["ProgressBar1"]);
    EXPECT_FALSE(o.view.wait);
    EXPECT_TRUE(o.view.enabled);
    EXPECT_EQ(o.device.Items, c.after);  // nothing deleted
    o.device.Items = c.userLeaves;
    o.wizard.Next();
    EXPECT_EQ(o.view.page, c.pageAfterNext);
    EXPECT_EQ(o.step.starts.size(), c.copies);
    EXPECT_EQ(o.ask.messages.size(), 1u);
  }
}

// Items beside what a step expects are named and left alone; the page stays, and Next
// goes on once the user has removed them.
TEST_F(WizardTest, ItemsBesideWhatAStepExpectsAreNamedAndNextWorksOnceTheyAreGone) {
  const struct {
    int page;
    bool whileAsked;  // they appear while the open dialog is up
    std::vector<std::string> items, foreign;
  } cases[] = {
      {1, false, {"firmware.bin", "photo.jpg"}, {"photo.jpg"}},
      {1, true, {"firmware.bin", "photo.jpg"}, {"photo.jpg"}},
      {1, false, {"photo.jpg"}, {"photo.jpg"}},  // the old firmware replaced
      {2, false, {"photo.jpg", ".hidden"}, {"photo.jpg", ".hidden"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page << ", " << c.items.size() << " items"
                                      << (c.whileAsked ? ", while asked" : ""));
    OwnWizard o(volumes.files, resources);
    o.keys.shift = c.whileAsked;
    o.ask.answers = {Path("picked.BiN")};
    o.wizard.Next();
    if (c.page == 2) o.wizard.Next();
    ASSERT_EQ(o.view.page, c.page);
    if (c.whileAsked)
      o.ask.whileOpen = [&] { o.device.Items = c.items; };
    else
      o.device.Items = c.items;
    o.wizard.Next();
    EXPECT_EQ(o.view.page, c.page);
    EXPECT_EQ(o.ask.messages, std::vector<std::string>{ForeignItemsMessage(c.foreign, "\n")});
    EXPECT_EQ(o.device.Items, c.items);
    EXPECT_TRUE(o.step.starts.empty());
    std::erase_if(o.device.Items, [&](const std::string& n) { return std::count(c.foreign.begin(), c.foreign.end(), n); });
    o.ask.whileOpen = nullptr;
    o.ask.answers = {Path("picked.BiN")};
    o.wizard.Next();
    EXPECT_EQ(o.view.page, c.page + 1);
    EXPECT_EQ(o.ask.messages.size(), 1u);
    EXPECT_EQ(o.step.starts.size(), c.page == 2 ? 1u : 0u);
  }
}

// Between the recognition of the device and a click that deletes (page 1) or writes
// (page 2), the volume stops being the device: the click takes it for no device, deletes
// and writes nothing and goes back to page 0.
TEST_F(WizardTest, EachClickThatDeletesOrWritesRepeatsTheDeviceTest) {
  using Change = void (*)(FakeVolumes::Vol&);
  const struct {
    const char* what;
    int page;
    Change change;
  } cases[] = {
      {"another file system at the same place", 1, [](FakeVolumes::Vol& v) { v.Identity = "/dev/sdc1"; }},
      {"an unlisted label", 1, [](FakeVolumes::Vol& v) { v.Label = "MY STICK"; }},
      {"another file system at the same place", 2, [](FakeVolumes::Vol& v) { v.Identity = "/dev/sdc1"; }},
      {"an unlisted label", 2, [](FakeVolumes::Vol& v) { v.Label = "MY STICK"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " on page " + std::to_string(c.page));
    OwnWizard o(volumes.files, resources);
    o.wizard.Next();
    if (c.page == 2) o.wizard.Next();
    ASSERT_EQ(o.view.page, c.page);
    FakeVolumes::Vol changed = o.device;
    c.change(o.device);
    o.wizard.Next();
    EXPECT_EQ(o.view.page, 0);
    EXPECT_EQ(o.ask.messages, std::vector<std::string>{NotFoundMessage("\n")});
    EXPECT_EQ(o.device.Items, changed.Items);
    EXPECT_TRUE(o.step.starts.empty());
    EXPECT_EQ(o.wizard.Vol(), "");
  }
}

// The copy ends on another file system than it started on: the wizard touches nothing there.
TEST_F(WizardTest, ACopyThatEndsOnAnotherFileSystemTouchesNothing) {
  for (const StepResult::Kind outcome : {StepResult::Kind::Ok, StepResult::Kind::Mismatch}) {
    OwnWizard o(volumes.files, resources);
    o.wizard.Next();
    o.wizard.Next();
    o.wizard.Next();
    o.device.Identity = "/dev/sdc1";
    o.device.Items = {"OrivenFW2.12.bin", "photo.jpg"};
    o.step.Finish({outcome, "", 0});
    EXPECT_EQ(o.device.Items, (std::vector<std::string>{"OrivenFW2.12.bin", "photo.jpg"}));
    EXPECT_EQ(o.view.page, outcome == StepResult::Kind::Ok ? 0 : 2);
    EXPECT_EQ(o.ask.messages, std::vector<std::string>{outcome == StepResult::Kind::Ok ? NotFoundMessage("\n")
                                                                                    : NotCopiedMessage("\n")});
  }
}

// An image that cannot be firmware is refused before anything on the device is deleted.
TEST_F(WizardTest, ImagesThatCannotBeFirmwareAreRefused) {
  const struct {
    const char* what;
    std::string bytes;
    bool onDisk;
    std::string problem;  // its start
  } cases[] = {
      {"empty", "", true, IsolatedUtf8("OrivenFW2.12.bin") + " is empty."},
      {"a few bytes", "HEADER", true, IsolatedUtf8("OrivenFW2.12.bin") + " holds 6 bytes, too few for a firmware image."},
      {"one byte short of its header", std::string(27, 'x'), true,
       IsolatedUtf8("OrivenFW2.12.bin") + " holds 27 bytes, too few for a firmware image."},
      {"unreadable", "", false, IsolatedUtf8("OrivenFW2.12.bin") + " cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path("OrivenFW2.12.bin"));
    if (c.onDisk) std::ofstream(Path("OrivenFW2.12.bin"), std::ios::binary) << c.bytes;
    OwnWizard o(volumes.files, resources);
    o.wizard.Next();
    o.wizard.Next();
    EXPECT_EQ(o.view.page, 1);
    ASSERT_EQ(o.ask.messages.size(), 1u);
    EXPECT_EQ(o.ask.messages[0].rfind(BadImageMessage(c.problem, "\n"), 0), 0u) << o.ask.messages[0];
    EXPECT_EQ(o.device.Items, std::vector<std::string>{"firmware.bin"});
    EXPECT_EQ(o.view.texts.count("Label2b"), 0u);
  }
}

TEST_F(WizardTest, FreshImageKeptOnACaseBlindVolume) {
  volumes.ignoreCase = true;
  ToPageTwo();
  wizard.Next();
  volumes.Find("/media/dev")->Items = {"ORIVENFW2.12.BIN"};  // as a FAT volume may list it
  step.Finish();
  EXPECT_EQ(view.page, 4);
  EXPECT_EQ(volumes.Find("/media/dev")->Items, std::vector<std::string>{"ORIVENFW2.12.BIN"});
}

// A delete that fails says why, in the system's words; one that leaves the item without an
// error (it came back) asks to try again. Nothing else is deleted, and once the cause is
// gone Next goes on.
TEST_F(WizardTest, AFailedDeleteSaysWhy) {
  for (const char* reason : {"firmware.bin: Read-only file system", "firmware.bin: Device or resource busy",
                             "firmware.bin: Operation not permitted", ""}) {
    SCOPED_TRACE(reason);
    OwnWizard o(volumes.files, resources);
    o.vols.stuck = {{"firmware.bin", reason}};
    o.wizard.Next();
    o.wizard.Next();
    EXPECT_EQ(o.view.page, 1);
    EXPECT_EQ(o.ask.messages, std::vector<std::string>{NotDeletedMessage(reason, "\n")});
    EXPECT_EQ(o.device.Items, std::vector<std::string>{"firmware.bin"});
    o.vols.stuck.clear();
    o.wizard.Next();
    EXPECT_EQ(o.view.page, 2);
    EXPECT_TRUE(o.device.Items.empty());
  }
}

// A folder named firmware.bin is no firmware file: a volume holding one is no device, and
// one that appears in the old firmware's place after the recognition is not deleted.
TEST_F(WizardTest, AFolderNamedFirmwareBinIsNoFirmware) {
  volumes.folders = {"firmware.bin"};
  wizard.Next();
  EXPECT_EQ(view.page, 0);
  EXPECT_EQ(ask.messages, std::vector<std::string>{NotFoundMessage("\n")});

  OwnWizard o(volumes.files, resources);
  o.wizard.Next();
  ASSERT_EQ(o.view.page, 1);
  o.vols.folders = {"firmware.bin"};
  o.wizard.Next();
  EXPECT_EQ(o.view.page, 1);
  EXPECT_EQ(o.ask.messages, std::vector<std::string>{ForeignItemsMessage({"firmware.bin"}, "\n")});
  EXPECT_EQ(o.device.Items, std::vector<std::string>{"firmware.bin"});
}

// A folder that bears the name of Flashwell's unverified copy is the user's, as a folder
// named firmware.bin is: it makes no interrupted update, and no step deletes it.
TEST_F(WizardTest, AFolderNamedLikeTheUnverifiedCopyIsTheUsers) {
  volumes.Find("/media/dev")->Items = {kUnverifiedCopyName};
  volumes.folders = {kUnverifiedCopyName};
  wizard.Next();
  EXPECT_EQ(view.page, 0);
  EXPECT_EQ(ask.messages, std::vector<std::string>{NotFoundMessage("\n")});

  for (const int page : {1, 2}) {
    SCOPED_TRACE(page);
    OwnWizard o(volumes.files, resources);
    while (o.view.page < page) o.wizard.Next();
    ASSERT_EQ(o.view.page, page);
    o.vols.folders = {kUnverifiedCopyName};
    o.device.Items.push_back(kUnverifiedCopyName);
    const std::vector<std::string> before = o.device.Items;
    o.wizard.Next();
    EXPECT_EQ(o.view.page, page);
    EXPECT_EQ(o.ask.messages, std::vector<std::string>{ForeignItemsMessage({kUnverifiedCopyName}, "\n")});
    EXPECT_EQ(o.device.Items, before);
    EXPECT_TRUE(o.step.starts.empty());
  }
}

// An image that lies on the device's own file system, however its path reaches it, is
// refused before anything is deleted; the built-in image is taken after it.
TEST_F(WizardTest, AnImageOnTheDeviceIsRefusedBeforeAnythingIsDeleted) {
  const struct {
    const char* what;
    std::string picked;
    std::string volume;  // where the picked file lies
  } cases[] = {
      {"the device's firmware.bin", Path("picked.BiN"), "/media/dev"},
      {"a link to it", Path("link.bin"), "/media/dev"},
      {"the device mounted a second time", Path("picked.BiN"), "/media/again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OwnWizard o(volumes.files, resources);
    o.vols.files.insert(c.picked);
    o.vols.Add("/media/again", "ZUVA Update", {"firmware.bin"}).Identity = "/media/dev";
    o.vols.fileSystems[c.picked] = c.volume;
    std::ofstream(c.picked, std::ios::binary) << "HEADERBYTES! 2.11 the old firmware";
    o.wizard.Next();
    ASSERT_EQ(o.wizard.Vol(), "/media/dev");
    o.keys.shift = true;
    o.ask.answers = {c.picked};
    o.wizard.Next();
    EXPECT_EQ(o.view.page, 1);
    EXPECT_EQ(o.ask.messages,
              std::vector<std::string>{BadImageMessage(OnDeviceProblem(FileNameOf(c.picked)), "\n")});
    EXPECT_EQ(o.vols.Find("/media/dev")->Items, std::vector<std::string>{"firmware.bin"});
    EXPECT_EQ(o.view.texts.count("Label2b"), 0u);
    o.keys.shift = false;
    o.wizard.Next();  // the built-in image
    EXPECT_EQ(o.view.page, 2);
    EXPECT_EQ(o.wizard.NewFWFile(), Path("OrivenFW2.12.bin"));
  }
}

// What keeps a FAT, exFAT or NTFS volume from holding a name, in words.
TEST(FirmwareImages, NamesAWindowsFileSystemCannotHold) {
  const struct {
    const char* name;
    const char* what;
  } cases[] = {
      {"OrivenFW2.12.bin", ""},
      {"fw 2.12 (a+b,c;d=e[f]) \xc3\xa9\x7f.bin", ""},
      {"fw:2.12?.bin", "\":\" and \"?\""},
      {"a\"b*c/d:e<f>g?h\\i|j.bin", "\"\"\", \"*\", \"/\", \":\", \"<\", \">\", \"?\", \"\\\" and \"|\""},
      {"fw\t2.12\x1f.bin", "control characters"},
      {"fw.bin.", "a dot at its end"},
      {"fw:2.bin ", "\":\" and a space at its end"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsNameProblem(c.name), c.what) << c.name;
}

// An image whose name the device's file system cannot hold is refused before anything is
// deleted, with what in the name it does not allow; the same name goes onto a volume that
// holds any name, and a name that a FAT or exFAT volume holds goes onto it.
TEST_F(WizardTest, AnImageNameTheDeviceCannotHoldIsRefusedBeforeAnythingIsDeleted) {
  const struct {
    bool windowsNames;  // the device's file system takes only the names Windows allows
    const char* name;
    std::string what;  // empty: taken
  } cases[] = {
      {true, "fw:2.12?.bin", "\":\" and \"?\""},
      {true, "fw\t2.12.bin", "control characters"},
      {false, "fw:2.12?.bin", ""},
      {true, "fw 2.12 (a+b,c;d=e[f]).bin", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OwnWizard o(volumes.files, resources);
    o.vols.windowsNames = c.windowsNames;
    const std::string picked = dir + "/" + c.name;  // no file of that name can be made on Windows
    o.vols.files.insert(picked);
    o.step.images[picked] = std::make_shared<std::string>("HEADERBYTES! 2.13 a picked image");
    o.keys.shift = true;
    o.ask.answers = {picked};
    o.wizard.Next();
    o.wizard.Next();
    if (c.what.empty()) {
      EXPECT_EQ(o.view.page, 2);
      EXPECT_TRUE(o.ask.messages.empty());
      EXPECT_TRUE(o.device.Items.empty());
    } else {
      EXPECT_EQ(o.view.page, 1);
      EXPECT_EQ(o.ask.messages, std::vector<std::string>{BadImageMessage(NameNotHeldProblem(c.name, c.what), "\n")});
      EXPECT_EQ(o.device.Items, std::vector<std::string>{"firmware.bin"});
    }
  }
}

// The image is opened before the old firmware is deleted, and what is checked and copied is
// that open file: the image's path gone after the choice (the old firmware was the image,
// reached another way) changes nothing of what is copied.
TEST_F(WizardTest, TheImageIsReadFromTheFileOpenedBeforeTheDelete) {
  OwnWizard o(volumes.files, resources);
  const std::string picked = Path("picked.BiN");
  std::ofstream(picked, std::ios::binary) << "HEADERBYTES! 2.13 the chosen image";
  o.keys.shift = true;
  o.ask.answers = {picked};
  o.wizard.Next();
  o.wizard.Next();
  ASSERT_EQ(o.view.page, 2);
  std::filesystem::remove(picked);
  o.vols.files.erase(picked);
  o.wizard.Next();
  EXPECT_TRUE(o.ask.messages.empty());
  EXPECT_EQ(o.step.starts, std::vector<std::string>{picked + " -> /media/dev"});
  EXPECT_EQ(o.view.texts["Label2b"], "Update to FW Version: 2.13 the chosen");
}

TEST_F(WizardTest, UnpluggedBeforePageTwoCopiesNothing) {
  ToPageTwo();
  volumes.Unplug("/media/dev");
  wizard.Next();
  EXPECT_EQ(view.page, 0);
  EXPECT_TRUE(step.starts.empty());
  EXPECT_EQ(ask.messages, std::vector<std::string>{NotFoundMessage("\n")});
}

// Shift always asks, even for an image chosen before; an image once refused (here the
// model's built-in one, too large for the device) is asked for again before it is taken.
TEST_F(WizardTest, ShiftAlwaysAsksAndARefusedImageIsNotTakenAgainWithoutAsking) {
  FakeVolumes::Vol& device = *volumes.Find("/media/dev");
  device.Free = 0;  // room only for what the old firmware takes
  device.Sizes["firmware.bin"] = 30;
  wizard.Next();
  wizard.Next();  // the built-in image, 34 bytes: refused
  const std::string tooLarge = BadImageMessage(TooLargeProblem("OrivenFW2.12.bin", 34, 30), "\n");
  EXPECT_EQ(ask.messages, std::vector<std::string>{tooLarge});
  EXPECT_EQ(view.page, 1);
  EXPECT_EQ(device.Items, std::vector<std::string>{"firmware.bin"});

  keys.shift = true;
  wizard.Next();  // Shift: the dialog, although the built-in image is there
  EXPECT_EQ(ask.opened.size(), 1u);
  EXPECT_EQ(view.page, 0);  // cancelled
  wizard.Next();
  keys.shift = false;
  wizard.Next();  // the refused built-in image is not taken again without asking
  EXPECT_EQ(ask.opened.size(), 2u);
  EXPECT_EQ(ask.messages.size(), 1u);

  wizard.Next();  // page 0 after the cancel
  volumes.stuck = {{"firmware.bin", ""}};  // keeps the wizard on page 1
  device.Free = 1 << 20;
  keys.shift = true;
  ask.answers = {Path("picked.BiN"), Path("picked.BiN")};
  std::ofstream(Path("picked.BiN"), std::ios::binary) << "HEADERBYTES! 9.99";  // 17 bytes: too few
  wizard.Next();
  EXPECT_EQ(ask.opened.size(), 3u);
  EXPECT_EQ(ask.messages.back(), BadImageMessage(IsolatedUtf8("picked.BiN") + " holds 17 bytes, too few for a firmware image.", "\n"));
  std::ofstream(Path("picked.BiN"), std::ios::binary) << "HEADERBYTES! 9.99" << std::string(20, ' ');
  wizard.Next();  // Shift still held: asked again
  EXPECT_EQ(ask.opened.size(), 4u);
  EXPECT_EQ(wizard.NewFWFile(), Path("picked.BiN"));
  EXPECT_EQ(ask.messages.back(), NotDeletedMessage("", "\n"));
  EXPECT_EQ(view.texts["Label2b"], "Update to FW Version: 9.99");
}

// The image must fit in the free space together with what the old firmware takes (in the
// volume's allocation units), or nothing is deleted.
TEST_F(WizardTest, AnImageThatDoesNotFitIsRefusedBeforeTheOldFirmwareIsDeleted) {
  const struct {
    std::uint64_t free, unit, old;
    bool fits;
  } cases[] = {
      {24, 1, 10, true},    // 34 bytes exactly
      {23, 1, 10, false},
      {0, 512, 10, true},   // the old firmware's unit holds the image
      {0, 16, 10, false},   // 48 needed, 16 freed
      {1 << 20, 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.free << " free in units of " << c.unit << ", old " << c.old);
    OwnWizard o(volumes.files, resources);
    o.device.Free = c.free;
    o.device.Unit = c.unit;
    o.device.Sizes["firmware.bin"] = c.old;
    o.wizard.Next();
    o.wizard.Next();
    EXPECT_EQ(o.view.page, c.fits ? 2 : 1);
    EXPECT_EQ(o.device.Items.empty(), c.fits);
    EXPECT_EQ(o.ask.messages.size(), c.fits ? 0u : 1u);
  }
}

// After the old firmware is gone, the volume holds nothing. An update interrupted then is
// finished: the emptied volume is recognised by its label, and the next step copies.
// An image that no longer fits on page 2 goes back to the choice.
TEST_F(WizardTest, AnInterruptedUpdateCanBeFinished) {
  FakeVolumes::Vol& device = *volumes.Find("/media/dev");
  device.Items.clear();
  wizard.Next();
  EXPECT_EQ(view.page, 1);
  EXPECT_EQ(view.texts["Header1"], "Oriven Found!");
  device.Free = 0;
  wizard.Next();
  EXPECT_EQ(view.page, 1);  // 34 bytes do not fit in none
  device.Free = 34;
  ask.answers = {Path("OrivenFW2.12.bin")};
  wizard.Next();  // asked again for the refused image
  EXPECT_EQ(view.page, 2);
  device.Free = 20;  // the volume shrank meanwhile
  wizard.Next();
  EXPECT_EQ(view.page, 1);
  EXPECT_EQ(ask.messages.back(), BadImageMessage(TooLargeProblem("OrivenFW2.12.bin", 34, 20), "\n"));
  device.Free = 34;
  ask.answers = {Path("OrivenFW2.12.bin")};
  wizard.Next();
  wizard.Next();
  EXPECT_EQ(view.page, 3);
  EXPECT_EQ(step.starts, std::vector<std::string>{Path("OrivenFW2.12.bin") + " -> /media/dev"});
  EXPECT_EQ(ask.opened.size(), 2u);
}

// The device went away during the copy and came back: the copier could not remove its
// unverified copy. That copy is Flashwell's own: Next on page 2 deletes it unasked (its room
// counts for the image) and copies again.
TEST_F(WizardTest, ACopyInterruptedByTheDevicesRemovalIsCopiedAgain) {
  FakeVolumes::Vol& device = *volumes.Find("/media/dev");
  ToPageTwo();
  wizard.Next();
  device.Items = {kUnverifiedCopyName};
  device.Sizes[kUnverifiedCopyName] = 34;
  device.Free = 0;
  step.Finish({StepResult::Kind::Failed, "Transport endpoint is not connected", 107});
  EXPECT_EQ(view.page, 2);
  EXPECT_EQ(ask.messages, std::vector<std::string>{CopyErrorMessage("Transport endpoint is not connected", "\n")});
  wizard.Next();
  EXPECT_EQ(view.page, 3);
  EXPECT_TRUE(device.Items.empty());
  EXPECT_EQ(ask.messages.size(), 1u);
  ASSERT_EQ(step.starts.size(), 2u);
  device.Items = {"OrivenFW2.12.bin"};
  step.Finish();
  EXPECT_EQ(view.page, 4);
}

// A restarted wizard meets the volume as the interrupted copy left it: the update label and
// the unverified copy alone. It recognises the device and finishes the update; the user is
// never asked to remove the unverified copy, while items of the user's that appear beside
// it are named, kept, and block the step until they are gone.
TEST_F(WizardTest, ARestartedWizardFinishesAnUpdateInterruptedDuringTheCopy) {
  const struct {
    const char* what;
    int page;                        // where the user's item appears; 0: none does
    std::vector<std::string> beside;  // the user's items then
  } cases[] = {
      {"nothing else", 0, {}},
      {"a user's file appears before page 1's click", 1, {"photo.jpg"}},
      {"a user's file appears before page 2's click", 2, {".notes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OwnWizard o(volumes.files, resources);
    o.device.Items = {kUnverifiedCopyName};
    o.device.Sizes[kUnverifiedCopyName] = 34;
    o.device.Free = 0;  // only the unverified copy's room is left for the image
    o.wizard.Next();
    ASSERT_EQ(o.view.page, 1);
    EXPECT_EQ(o.view.texts["Header1"], "Oriven Found!");
    for (int page = 1; page <= 2; ++page) {
      if (c.page == page) {
        const std::vector<std::string> before = o.device.Items;
        o.device.Items.insert(o.device.Items.end(), c.beside.begin(), c.beside.end());
        o.wizard.Next();
        EXPECT_EQ(o.view.page, page);
        EXPECT_EQ(o.ask.messages, std::vector<std::string>{ForeignItemsMessage(c.beside, "\n")});
        o.device.Items = before;  // the user removes them
      }
      o.wizard.Next();
      EXPECT_EQ(o.view.page, page + 1);
      EXPECT_TRUE(o.device.Items.empty());
    }
    EXPECT_EQ(o.step.starts, std::vector<std::string>{Path("OrivenFW2.12.bin") + " -> /media/dev"});
    EXPECT_EQ(o.ask.messages.size(), c.page ? 1u : 0u);
    o.device.Items = {"OrivenFW2.12.bin"};
    o.step.Finish();
    EXPECT_EQ(o.view.page, 4);
  }
}

// The eject reports success while the device's file system is still mounted at another
// place: not ejected. The next click ejects it there.
TEST_F(WizardTest, AnEjectThatLeavesTheDeviceMountedElsewhereIsNotDone) {
  OwnWizard o(volumes.files, resources);
  o.ToPageFour();
  ASSERT_EQ(o.view.page, 4);
  o.vols.Add("/media/again", "ZUVA Update", {"OrivenFW2.12.bin"}).Identity = "/media/dev";  // the same file system
  o.wizard.Next();
  o.vols.Unplug("/media/dev");  // unmounted there only
  o.step.Finish();
  EXPECT_EQ(o.view.page, 4);
  EXPECT_EQ(o.ask.messages,
            std::vector<std::string>{EjectFailureMessage("Oriven", "The device is still mounted at /media/again.", "\n")});
  EXPECT_EQ(o.view.caption, "Next>");
  o.wizard.Next();
  o.vols.Unplug("/media/again");
  o.step.Finish();
  EXPECT_EQ(o.view.page, 5);
  EXPECT_EQ(o.view.caption, "DONE!");
  EXPECT_EQ(o.step.starts, (std::vector<std::string>{Path("OrivenFW2.12.bin") + " -> /media/dev", "eject /media/dev",
                                                     "eject /media/again"}));
}

// Before the eject the device's file system was unmounted and another volume mounted at
// its place: nothing is ejected, and the user is told.
TEST_F(WizardTest, AnotherVolumeAtTheDevicesPlaceIsNotEjected) {
  OwnWizard o(volumes.files, resources);
  o.ToPageFour();
  ASSERT_EQ(o.view.page, 4);
  o.vols.Unplug("/media/dev");
  o.vols.Add("/media/dev", "Oriven AVS", {"photo.jpg"}).Identity = "another";
  o.wizard.Next();
  EXPECT_FALSE(o.step.Running());
  EXPECT_EQ(o.step.starts.size(), 1u);  // the copy only
  EXPECT_EQ(o.view.page, 4);
  EXPECT_TRUE(o.view.enabled);
  EXPECT_EQ(o.ask.messages,
            std::vector<std::string>{EjectFailureMessage("Oriven", "The device is no longer mounted.", "\n")});
}

// Another volume mounted over the device's mount point: the device is still mounted beneath
// it. Nothing is ejected, and the user is told where the device is and what covers it, not
// to disconnect it. Once the other volume is unmounted, Next ejects the device.
TEST_F(WizardTest, ADeviceCoveredByAnotherVolumeIsSaidToBeCovered) {
  const std::string covered = CoveredMessage("Oriven", "/media/dev", "/media", "\n");
  OwnWizard o(volumes.files, resources);
  o.ToPageFour();
  ASSERT_EQ(o.view.page, 4);
  o.vols.Add("/media/dev", "Oriven AVS", {"photo.jpg"}).Identity = "another";
  o.vols.covered["/media/dev"] = {"/media/dev", "/media"};
  o.wizard.Next();
  EXPECT_FALSE(o.step.Running());
  EXPECT_EQ(o.view.page, 4);
  EXPECT_EQ(o.ask.messages, std::vector<std::string>{covered});
  EXPECT_EQ(o.vols.Find("/media/dev")->Items, std::vector<std::string>{"photo.jpg"});

  o.vols.Unplug("/media/dev");  // the user unmounts the other volume
  o.vols.covered.clear();
  o.wizard.Next();
  ASSERT_TRUE(o.step.Running());
  // The eject leaves a mount of the device covered somewhere else: not done.
  o.vols.Unplug("/media/dev");
  o.vols.covered["/media/dev"] = {"/mnt/dev", "/mnt"};
  o.step.Finish();
  EXPECT_EQ(o.view.page, 4);
  EXPECT_EQ(o.ask.messages.back(), CoveredMessage("Oriven", "/mnt/dev", "/mnt", "\n"));
  EXPECT_EQ(o.view.caption, "Next>");
  EXPECT_EQ(o.step.starts.back(), "eject /media/dev");
}

namespace {
// The number of copies among the steps started (checks and ejects are not).
std::size_t Copies(const FakeStep& step) {
  return static_cast<std::size_t>(std::count_if(step.starts.begin(), step.starts.end(), [](const std::string& s) {
    return s.rfind("check ", 0) != 0 && s.rfind("eject ", 0) != 0;
  }));
}
}  // namespace

// The device holds one image alone, the image chosen, copied there by an update before the
// device went (after the rename, before the folder's flush). Read back and found equal, the
// update is finished ("Firmware Updated!", then the eject) without a copy, a question or a
// delete: in a restarted wizard, and in the same wizard after its failed copy.
TEST_F(WizardTest, AnUpdateThatReachedTheDeviceIsFinished) {
  const std::string flushFailed = "flushing /media/dev: Transport endpoint is not connected";
  // The copy fails as the folder is flushed, the image on the device under its own name.
  const auto failedCopy = [&](OwnWizard& o) {
    for (int page = 0; page < 3; ++page) o.wizard.Next();  // found, emptied, copying
    o.device.Items = {"OrivenFW2.12.bin"};
    o.step.Finish({StepResult::Kind::Failed, flushFailed, 107});
  };
  const struct {
    const char* what;
    std::function<void(OwnWizard&)> arrive;  // up to the click that finds the image on the device
    std::string image, onDevice;             // the image chosen; its name on the device
    std::size_t copies;
    std::vector<std::string> messages;  // shown on the way
  } cases[] = {
      {"a restarted wizard, found by the timer, the model's image",
       [](OwnWizard& o) {
         o.device.Items = {"OrivenFW2.12.bin"};
         o.wizard.TimerTick();
         o.wizard.Next();
       },
       Path("OrivenFW2.12.bin"), "OrivenFW2.12.bin", 0, {}},
      {"a restarted wizard, an image asked for under another name, in capitals on the device",
       [this](OwnWizard& o) {
         o.device.Items = {"ORIVENFW2.12.BIN"};
         o.wizard.Next();
         o.keys.shift = true;
         o.ask.answers = {Path("picked.BiN")};
         o.wizard.Next();
       },
       Path("picked.BiN"), "ORIVENFW2.12.BIN", 0, {}},
      {"the same wizard, Next on page 2 after the failed copy",
       [&](OwnWizard& o) {
         failedCopy(o);
         o.wizard.Next();
       },
       Path("OrivenFW2.12.bin"), "OrivenFW2.12.bin", 1, {CopyErrorMessage(flushFailed, "\n")}},
      {"the same wizard, the device gone after the failed copy and plugged in again",
       [&](OwnWizard& o) {
         failedCopy(o);
         o.vols.Unplug("/media/dev");
         o.wizard.Next();  // page 2: not found, page 0
         o.vols.Add("/media/dev", "ZUVA Update", {"OrivenFW2.12.bin"});
         o.wizard.Next();
         o.wizard.Next();
       },
       Path("OrivenFW2.12.bin"), "OrivenFW2.12.bin", 1,
       {CopyErrorMessage(flushFailed, "\n"), NotFoundMessage("\n")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OwnWizard o(volumes.files, resources);
    c.arrive(o);
    ASSERT_EQ(o.view.page, 3);
    ASSERT_TRUE(o.step.Running());
    EXPECT_EQ(o.step.starts.back(), "check " + c.image + " against /media/dev/" + c.onDevice);
    EXPECT_FALSE(o.view.enabled);
    o.step.Finish();
    EXPECT_EQ(o.view.page, 4);
    EXPECT_EQ(o.view.texts["Label4"], PageText("Label4", "\n"));
    EXPECT_EQ(o.ask.messages, c.messages);
    EXPECT_EQ(o.vols.Find("/media/dev")->Items, std::vector<std::string>{c.onDevice});
    EXPECT_EQ(Copies(o.step), c.copies);
    o.wizard.Next();
    EXPECT_EQ(o.step.starts.back(), "eject /media/dev");
    o.vols.Unplug("/media/dev");
    o.step.Finish();
    EXPECT_EQ(o.view.page, 5);
  }
}

// An image alone on the device that is not the one chosen (it differs, or cannot be read
// back) is named and left alone, on page 1 and on page 2 alike; once the user has removed it,
// Next goes on with the update.
TEST_F(WizardTest, AnImageOnTheDeviceThatIsNotTheOneChosenIsNamedAndLeftAlone) {
  for (const int page : {1, 2}) {
    for (const StepResult::Kind outcome : {StepResult::Kind::Mismatch, StepResult::Kind::Failed}) {
      SCOPED_TRACE(::testing::Message() << "page " << page << (outcome == StepResult::Kind::Failed ? ", unreadable" : ""));
      OwnWizard o(volumes.files, resources);
      o.wizard.Next();
      if (page == 2) o.wizard.Next();
      ASSERT_EQ(o.view.page, page);
      o.device.Items = {"SelvraFW1.05-INT.bin"};
      o.wizard.Next();
      ASSERT_TRUE(o.step.Running());
      o.step.Finish({outcome, "reading back: Input/output error", 5});
      EXPECT_EQ(o.view.page, page);
      EXPECT_EQ(o.ask.messages, std::vector<std::string>{outcome == StepResult::Kind::Mismatch
                                                              ? ForeignItemsMessage({"SelvraFW1.05-INT.bin"}, "\n")
                                                              : StepErrorMessage("reading back: Input/output error")});
      EXPECT_EQ(o.device.Items, std::vector<std::string>{"SelvraFW1.05-INT.bin"});
      EXPECT_TRUE(o.view.enabled);
      EXPECT_EQ(Copies(o.step), 0u);
      o.device.Items.clear();  // the user removes it
      while (o.view.page < 3) o.wizard.Next();
      EXPECT_EQ(Copies(o.step), 1u);
    }
  }
}

// A copy or a check whose read-back could not get past the computer's cache: page 4 says so
// below its heading; any other keeps its designed text.
TEST_F(WizardTest, ACopyCheckedOnlyInTheComputersCacheSaysSo) {
  for (const bool check : {false, true}) {
    for (const bool cacheOnly : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (check ? "a check" : "a copy") << (cacheOnly ? ", cache only" : ""));
      OwnWizard o(volumes.files, resources);
      if (check) o.device.Items = {"OrivenFW2.12.bin"};
      o.wizard.Next();
      o.wizard.Next();
      if (!check) {
        o.wizard.Next();
        o.device.Items = {"OrivenFW2.12.bin"};
      }
      StepResult done;
      done.CacheOnly = cacheOnly;
      o.step.Finish(done);
      EXPECT_EQ(o.view.page, 4);
      EXPECT_EQ(o.view.texts["Label4"], UpdatedText(cacheOnly, "\n"));
      EXPECT_EQ(o.view.texts.count("Header4"), 0u);  // "Firmware Updated!", as designed
      EXPECT_TRUE(o.ask.messages.empty());
    }
  }
}

// What is copied is what page 1 read and showed: the image changed in place after that (same
// size or not) is refused on page 2, saying why, and asked for again; changed while the copy
// reads it, the copy's reads fail.
TEST_F(WizardTest, WhatIsCopiedIsWhatPageOneReadAndShowed) {
  const std::string picked = Path("picked.BiN");
  const auto image = [](const char* version, std::size_t size) {
    std::string bytes = "HEADERBYTES!" + std::string(version) + std::string(16 - std::strlen(version), ' ');
    return bytes + std::string(size - bytes.size(), 'a');
  };
  const std::string shown = image("2.12", 200000);
  const struct {
    const char* what;
    std::string after;  // the image's bytes before the click on page 2; empty: unchanged
  } cases[] = {
      {"unchanged", ""},
      {"another version of the same size", image("9.99", 200000)},
      {"one byte changed at its end", shown.substr(0, 199999) + "b"},
      {"one byte more", shown + "a"},
      {"one byte less", shown.substr(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OwnWizard o(volumes.files, resources);
    const auto bytes = std::make_shared<std::string>(shown);
    o.step.images[picked] = bytes;
    o.keys.shift = true;
    o.ask.answers = {picked};
    o.wizard.Next();
    o.wizard.Next();
    ASSERT_EQ(o.view.page, 2);
    EXPECT_EQ(o.view.texts["Label2b"], "Update to FW Version: 2.12");
    if (!c.after.empty()) *bytes = c.after;
    o.wizard.Next();
    if (c.after.empty()) {
      ASSERT_EQ(o.view.page, 3);
      EXPECT_EQ(o.step.GivenBytes(), shown);
      *bytes = image("9.99", 200000);  // while the copy runs
      EXPECT_THROW(o.step.GivenBytes(), ImageChanged);
      continue;
    }
    EXPECT_EQ(o.view.page, 1);
    EXPECT_EQ(o.ask.messages, std::vector<std::string>{BadImageMessage(ChangedProblem("picked.BiN"), "\n")});
    EXPECT_TRUE(o.step.starts.empty());
    o.ask.answers = {picked};
    o.wizard.Next();  // asked for again, and read again
    EXPECT_EQ(o.ask.opened.size(), 2u);
    EXPECT_EQ(o.view.page, 2);
    EXPECT_EQ(o.view.texts["Label2b"], "Update to FW Version: " + VersionFromBytes(c.after));
  }
}

// Whether the image lies on the device is asked of the file held open, whatever path it was
// chosen by.
TEST_F(WizardTest, TheImageOnTheDeviceIsToldByTheFileHeld) {
  OwnWizard o(volumes.files, resources);
  const std::string picked = Path("picked.BiN");  // a path that shows a file of the computer
  o.step.held[picked] = "/proc/self/fd/7";
  o.vols.fileSystems["/proc/self/fd/7"] = "/media/dev";
  o.keys.shift = true;
  o.ask.answers = {picked};
  o.wizard.Next();
  o.wizard.Next();
  EXPECT_EQ(o.view.page, 1);
  EXPECT_EQ(o.ask.messages, std::vector<std::string>{BadImageMessage(OnDeviceProblem("picked.BiN"), "\n")});
  EXPECT_EQ(o.device.Items, std::vector<std::string>{"firmware.bin"});
}
