#include "updater/core/Texts.h"
#include "updater/core/Wizard.h"

#include "updater/core/FakeServices.h"
#include "updater/core/FakeVolumes.h"

#include <filesystem>
#include <fstream>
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

TEST_F(WizardTest, ANameNotEndingInBinStaysOnPageOne) {
  volumes.Find("/media/dev")->Label = "ZVR-Update";  // Selvra-SD: its image is not in the resources
  ask.answers = {Path("notes.txt")};
  wizard.Next();
  wizard.Next();
  EXPECT_EQ(view.page, 1);
  EXPECT_TRUE(ask.messages.empty());
  EXPECT_EQ(volumes.Find("/media/dev")->Items, std::vector<std::string>{"firmware.bin"});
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

TEST_F(WizardTest, CopyOutcomes) {
  using enum StepResult::Kind;
  const struct {
    StepResult::Kind outcome;
    const char* reason;
    std::vector<std::string> after;
    std::string message;
  } cases[] = {
      {Failed, "No space left on device", {}, CopyErrorMessage("No space left on device", "\n")},
      {Mismatch, "", {}, NotCopiedMessage("\n")},
      {Ok, "", {"OrivenFW2.12.bin", "photo.jpg"}, OtherItemsMessage({"photo.jpg"}, "\n")},
      {Ok, "", {}, NotCopiedMessage("\n")},
      {Ok, "", {"other.bin"}, NotCopiedMessage("\n")},
  };
  for (const auto& c : cases) {
    OwnWizard o(volumes.files, resources);
    o.wizard.Next();
    o.wizard.Next();
    o.wizard.Next();
    o.device.Items = c.after;
    o.step.Finish({c.outcome, c.reason, 0});
    EXPECT_EQ(o.view.page, 3) << c.message;
    ASSERT_EQ(o.ask.messages.size(), 1u);
    EXPECT_EQ(o.ask.messages[0], c.message);
    EXPECT_FALSE(o.view.bars["ProgressBar1"]);
    EXPECT_FALSE(o.view.wait);
    EXPECT_TRUE(o.view.enabled);
    EXPECT_EQ(o.device.Items, c.after);  // nothing deleted
    o.wizard.Next();  // page 3: nothing
    EXPECT_EQ(o.step.starts.size(), 1u);
  }
}

// Between the recognition of the device and a click that deletes (page 1) or writes
// (page 2), the volume changes: the click takes it for no device, deletes and writes
// nothing and goes back to page 0.
TEST_F(WizardTest, EachClickThatDeletesOrWritesRepeatsTheDeviceTest) {
  using Change = void (*)(FakeVolumes::Vol&);
  const struct {
    const char* what;
    int page;
    bool whileAsked;  // the change happens while the open dialog is up
    Change change;
  } cases[] = {
      {"another file system at the same place", 1, false, [](FakeVolumes::Vol& v) { v.Identity = "/dev/sdc1"; }},
      {"a file added", 1, false, [](FakeVolumes::Vol& v) { v.Items.push_back("photo.jpg"); }},
      {"a file added while the open dialog is up", 1, true, [](FakeVolumes::Vol& v) { v.Items.push_back("photo.jpg"); }},
      {"the old firmware replaced by another file", 1, false, [](FakeVolumes::Vol& v) { v.Items = {"photo.jpg"}; }},
      {"an unlisted label", 1, false, [](FakeVolumes::Vol& v) { v.Label = "MY STICK"; }},
      {"another file system at the same place", 2, false, [](FakeVolumes::Vol& v) { v.Identity = "/dev/sdc1"; }},
      {"a file added", 2, false, [](FakeVolumes::Vol& v) { v.Items.push_back("photo.jpg"); }},
      {"an unlisted label", 2, false, [](FakeVolumes::Vol& v) { v.Label = "MY STICK"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " on page " + std::to_string(c.page));
    OwnWizard o(volumes.files, resources);
    o.keys.shift = c.whileAsked;  // Shift: the dialog even though the model is known
    o.ask.answers = {Path("picked.BiN")};
    o.wizard.Next();
    if (c.page == 2) o.wizard.Next();
    ASSERT_EQ(o.view.page, c.page);
    FakeVolumes::Vol changed = o.device;
    c.change(changed);
    if (c.whileAsked)
      o.ask.whileOpen = [&] { c.change(o.device); };
    else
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
    EXPECT_EQ(o.view.page, outcome == StepResult::Kind::Ok ? 0 : 3);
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
      {"empty", "", true, "OrivenFW2.12.bin is empty."},
      {"a few bytes", "HEADER", true, "OrivenFW2.12.bin holds 6 bytes, too few for a firmware image."},
      {"one byte short of its header", std::string(27, 'x'), true,
       "OrivenFW2.12.bin holds 27 bytes, too few for a firmware image."},
      {"unreadable", "", false, "OrivenFW2.12.bin cannot be read"},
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

TEST_F(WizardTest, UndeletableItemThenRetry) {
  volumes.stuck = {"firmware.bin"};
  wizard.Next();
  wizard.Next();
  EXPECT_EQ(view.page, 1);
  EXPECT_EQ(ask.messages, std::vector<std::string>{NotDeletedMessage("\n")});
  volumes.stuck.clear();
  wizard.Next();
  EXPECT_EQ(view.page, 2);
}

TEST_F(WizardTest, UnpluggedBeforePageTwoCopiesNothing) {
  ToPageTwo();
  volumes.Unplug("/media/dev");
  wizard.Next();
  EXPECT_EQ(view.page, 0);
  EXPECT_TRUE(step.starts.empty());
  EXPECT_EQ(ask.messages, std::vector<std::string>{NotFoundMessage("\n")});
}

TEST_F(WizardTest, ShiftKeepsAnEarlierChoiceUntilReleased) {
  volumes.stuck = {"firmware.bin"};  // keeps the wizard on page 1
  keys.shift = true;
  ask.answers = {Path("picked.BiN")};
  wizard.Next();
  wizard.Next();
  EXPECT_EQ(wizard.NewFWFile(), Path("picked.BiN"));
  wizard.Next();  // Shift still held: the earlier choice, no second dialog
  EXPECT_EQ(ask.opened.size(), 1u);
  EXPECT_EQ(wizard.NewFWFile(), Path("picked.BiN"));
  keys.shift = false;
  wizard.Next();  // the model is known: the built-in image replaces it
  EXPECT_EQ(wizard.NewFWFile(), Path("OrivenFW2.12.bin"));
  EXPECT_EQ(ask.opened.size(), 1u);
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
