/*
 * Checks the label table and the device search against FakeVolumes, which holds volumes in memory.
 * Each search case builds a fresh FakeVolumes and appends its volumes after the default volume 0.
 * It marks /m/bad as unlistable and compares the volume found, the candidate flag and the device
 * name. Every search must begin exactly one scan and end it, whatever the outcome.
 */
#include "updater/core/FindDevice.h"
#include "updater/core/FirmwareImages.h"
#include "updater/core/LabelTable.h"

#include "updater/core/FakeVolumes.h"

#include <gtest/gtest.h>

using Flashwell::DeviceNameForLabel;
using Flashwell::FindDevice;
using Flashwell::kUnverifiedCopyName;

// Only exact labels name a model. Doubled spaces, other letter case, leading or trailing spaces,
// another separator or a partial label give the empty name, as the empty label does.
TEST(LabelTable, ExactLabelsNameTheModel) {
  const struct {
    const char* label;
    const char* model;
  } cases[] = {
      {"ZVR Update", "Selvra"},   {"ZVR-Update", "Selvra-SD"}, {"ZUVA Update", "Oriven"}, {"Oriven AVS", "Oriven"},
      {"", ""},                   {"ZVR  Update", ""},         {"zvr update", ""},        {" ZUVA Update", ""},
      {"ZUVA Update ", ""},       {"Oriven", ""},              {"ZVR_Update", ""},
  };
  // The label is printed in quotes on failure so that leading or trailing spaces can be seen.
  for (const auto& c : cases) EXPECT_EQ(DeviceNameForLabel(c.label), c.model) << '"' << c.label << '"';
}

TEST(FindDevice, TableOfVolumes) {
  struct Case {
    const char* what;
    std::vector<FakeVolumes::Vol> extra;
    const char* volume;  // expected result
    // Whether some volume looked like a device, even when its label names no model.
    bool candidate;
    // Expected device name; empty when the label is unlisted or nothing is found.
    const char* model;
  };
  // A volume qualifies when it is empty or when its single item is firmware.bin in any case, the
  // unverified copy, or one image such as SelvraFW1.05-INT.bin. Any second item disqualifies it. A
  // volume holding only an image, only the unverified copy or nothing is skipped unless its label
  // is listed. firmware.bin under an unlisted label still counts as a candidate and ends the
  // search with no volume.
  const Case cases[] = {
      {"volume 0 only", {}, "", false, ""},
      {"firmware.bin among other items", {{"/m/a", "ZVR Update", {"firmware.bin", "x"}}}, "", false, ""},
      {"one item with another name", {{"/m/a", "ZVR Update", {"firmware.bak"}}}, "", false, ""},
      {"a longer name", {{"/m/a", "ZVR Update", {"firmware.bin.txt"}}}, "", false, ""},
      {"the name in capitals, as FAT may show it", {{"/m/a", "ZVR Update", {"FIRMWARE.BIN"}}}, "/m/a", true, "Selvra"},
      {"the name in mixed case", {{"/m/a", "ZVR Update", {"Firmware.Bin"}}}, "/m/a", true, "Selvra"},
      {"emptied by an interrupted update", {{"/m/a", "ZVR Update", {}}}, "/m/a", true, "Selvra"},
      {"only the unverified copy an interrupted copy left", {{"/m/a", "ZVR Update", {kUnverifiedCopyName}}}, "/m/a",
       true, "Selvra"},
      {"the unverified copy beside a user's file", {{"/m/a", "ZVR Update", {kUnverifiedCopyName, "x"}}}, "", false, ""},
      {"the unverified copy beside firmware.bin", {{"/m/a", "ZVR Update", {kUnverifiedCopyName, "firmware.bin"}}}, "",
       false, ""},
      {"a name like the unverified copy's", {{"/m/a", "ZVR Update", {"flashwell-copy.unverified"}}}, "", false, ""},
      {"only an image, as an update that reached the device leaves", {{"/m/a", "ZVR Update", {"SelvraFW1.05-INT.bin"}}},
       "/m/a", true, "Selvra"},
      {"only an image named in capitals", {{"/m/a", "ZVR Update", {"FW.BIN"}}}, "/m/a", true, "Selvra"},
      {"an image beside a user's file", {{"/m/a", "ZVR Update", {"SelvraFW1.05-INT.bin", "x"}}}, "", false, ""},
      {"only an image, with another label, is skipped",
       {{"/m/a", "USB STICK", {"SelvraFW1.05-INT.bin"}}, {"/m/b", "ZVR-Update", {"firmware.bin"}}}, "/m/b", true,
       "Selvra-SD"},
      {"the unverified copy with another label is skipped",
       {{"/m/a", "USB STICK", {kUnverifiedCopyName}}, {"/m/b", "ZVR-Update", {"firmware.bin"}}}, "/m/b", true,
       "Selvra-SD"},
      {"an empty volume with another label is skipped",
       {{"/m/a", "USB STICK", {}}, {"/m/b", "ZVR-Update", {"firmware.bin"}}}, "/m/b", true, "Selvra-SD"},
      {"Selvra", {{"/m/a", "ZVR Update", {"firmware.bin"}}}, "/m/a", true, "Selvra"},
      {"Selvra-SD", {{"/m/a", "ZVR-Update", {"firmware.bin"}}}, "/m/a", true, "Selvra-SD"},
      {"Oriven AVS", {{"/m/a", "Oriven AVS", {"firmware.bin"}}}, "/m/a", true, "Oriven"},
      {"two candidates: the first wins",
       {{"/m/a", "ZUVA Update", {"firmware.bin"}}, {"/m/b", "ZVR Update", {"firmware.bin"}}}, "/m/a", true, "Oriven"},
      {"an unlisted first candidate ends the search",
       {{"/m/a", "USB STICK", {"firmware.bin"}}, {"/m/b", "ZVR Update", {"firmware.bin"}}}, "", true, ""},
      {"a failing volume before the device is skipped",
       {{"/m/bad", "ZVR Update", {"firmware.bin"}}, {"/m/b", "ZVR Update", {"firmware.bin"}}}, "/m/b", true, "Selvra"},
  };
  for (const Case& c : cases) {
    FakeVolumes v;
    // The extra volumes follow the default root volume, so the first one added has index 1.
    for (const auto& e : c.extra) v.volumes.push_back(e);
    // Marking /m/bad in every case lets the failing-volume case show that a volume which throws
    // when listed is passed over.
    v.unreadable.insert("/m/bad");
    const Flashwell::DeviceSearch s = FindDevice(v);
    EXPECT_EQ(s.Volume, c.volume) << c.what;
    EXPECT_EQ(s.Candidate, c.candidate) << c.what;
    EXPECT_EQ(s.DeviceName, c.model) << c.what;
    // Exactly one scan is begun, and every scan is ended, including when listing throws.
    EXPECT_EQ(v.scans, 1) << c.what;
    EXPECT_EQ(v.openScans, 0) << c.what;
  }
}

// A folder named like an image is no image: a volume that holds one alone is no device.
TEST(FindDevice, AFolderNamedLikeAnImageIsNoImage) {
  FakeVolumes v;
  v.volumes.push_back({"/m/a", "ZVR Update", {"SelvraFW1.05-INT.bin"}});
  // The same listing that counts as a device in the table test must not count here once the name
  // is a folder.
  v.folders = {"SelvraFW1.05-INT.bin"};
  EXPECT_FALSE(FindDevice(v).Candidate);
}

// Volume 0 is given a device label and firmware.bin, yet the search must still report no
// candidate.
TEST(FindDevice, VolumeZeroIsNeverExamined) {
  FakeVolumes v;
  v.volumes[0] = {"/", "ZVR Update", {"firmware.bin"}};
  EXPECT_FALSE(FindDevice(v).Candidate);
}
