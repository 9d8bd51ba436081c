#include "updater/win32/Win32Volumes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "updater/core/FindDevice.h"
#include "updater/win32/Kernel32.h"
#include "updater/win32/TestDrive.h"
#include "updater/win32/Utf.h"

using namespace Flashwell;
using namespace Flashwell::Win32;

namespace {

class Win32VolumesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestDrive::Empty(TestDrive::kRoot);
    TestDrive::Empty(TestDrive::kOtherRoot);
  }
  Win32Volumes volumes;
};

void* WithoutUnicodeLabel(const char* name) {
  return std::strcmp(name, "GetVolumeInformationW") == 0 ? nullptr : LookUpKernel32(name);
}
void* NothingFound(const char*) { return nullptr; }

UINT g_modeSeen = 0;
void* RecordingErrorMode(const char* name) {
  if (std::strcmp(name, "SetErrorMode") != 0) return nullptr;
  return reinterpret_cast<void*>(+[](UINT mode) -> UINT {
    UINT previous = g_modeSeen;
    g_modeSeen = mode;
    return previous;
  });
}

}  // namespace

TEST_F(Win32VolumesTest, SystemDriveIsVolumeZeroAndTheOtherDrivesFollowInLetterOrder) {
  auto roots = Win32Volumes::DriveRoots();
  ASSERT_GE(roots.size(), 3u);
  EXPECT_EQ(roots[0], L"C:\\");
  EXPECT_TRUE(std::is_sorted(roots.begin() + 1, roots.end()));
  EXPECT_NE(std::find(roots.begin(), roots.end(), L"M:\\"), roots.end());
  EXPECT_EQ(volumes.VolumeCount(), static_cast<int>(roots.size()));
  EXPECT_EQ(volumes.VolumePath(0), "C:\\");
  EXPECT_EQ(volumes.VolumePath(volumes.VolumeCount()), "");
  EXPECT_EQ(volumes.VolumePath(-1), "");
}

// The test prefix labels its drives M: to R: (see wine-prefix.sh).
TEST_F(Win32VolumesTest, LabelComesFromTheVolumeThroughEitherFormOfTheQuery) {
  struct Case {
    std::string root, label;
    bool ansi;  // the 8-bit query only holds labels of the system's code page
  };
  for (const Case& c : {Case{"M:\\", "ZVR Update", true}, Case{"N:\\", "", true}, Case{"O:\\", "ZVR-Update", true},
                        Case{"P:\\", "ZUVA Update", true}, Case{"Q:\\", "Oriven AVS", true},
                        Case{"R:\\", "Ger\xC3\xA4t \xE2\x82\xAC", false}}) {
    EXPECT_EQ(volumes.VolumeLabel(c.root), c.label);
    EXPECT_EQ(VolumeLabelOfRoot(Wide(c.root)), c.label);
    if (c.ansi) {
      EXPECT_EQ(VolumeLabelOfRoot(Wide(c.root), WithoutUnicodeLabel), c.label) << c.label;
    }
  }
}

TEST_F(Win32VolumesTest, LabelIsTakenFromTheRootOfTheVolumeThatHoldsThePath) {
  CreateDirectoryW(L"M:\\sub", nullptr);
  EXPECT_EQ(Win32Volumes::VolumeRootOf(L"M:\\sub\\"), L"M:\\");
  EXPECT_EQ(volumes.VolumeLabel("M:\\sub\\"), "ZVR Update");
}

TEST_F(Win32VolumesTest, AFailedLabelQueryGivesAnEmptyLabel) {
  EXPECT_EQ(volumes.VolumeLabel("X:\\"), "");  // no such drive
  EXPECT_EQ(VolumeLabelOfRoot(L"X:\\"), "");
  EXPECT_EQ(VolumeLabelOfRoot(L"X:\\", WithoutUnicodeLabel), "");
  EXPECT_EQ(VolumeLabelOfRoot(L"M:\\", NothingFound), "");
}

TEST_F(Win32VolumesTest, ScanRunsUnderTheErrorModeThatFailsCriticalErrors) {
  UINT before = GetErrorMode();
  volumes.BeginScan();
  EXPECT_TRUE(GetErrorMode() & SEM_FAILCRITICALERRORS);
  volumes.EndScan();
  EXPECT_EQ(GetErrorMode(), before);

  g_modeSeen = 0x8000;
  {
    ErrorModeGuard guard(RecordingErrorMode);
    EXPECT_EQ(g_modeSeen, static_cast<UINT>(SEM_FAILCRITICALERRORS));
  }
  EXPECT_EQ(g_modeSeen, 0x8000u);
}

// Hidden and system items are the volume's items like any other, as on Linux; only wine's
// own file that holds the drive's label is not.
TEST_F(Win32VolumesTest, ListingCountsHiddenAndSystemItems) {
  TestDrive::WriteBytes(L"M:\\.photo.jpg", "x");  // hidden: its name starts with a dot
  TestDrive::WriteBytes(L"M:\\firmware.bin", "image");
  TestDrive::WriteBytes(L"M:\\hidden.dat", "x");
  TestDrive::WriteBytes(L"M:\\system.dat", "x");
  CreateDirectoryW(L"M:\\Folder", nullptr);
  ASSERT_TRUE(SetFileAttributesW(L"M:\\hidden.dat", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(L"M:\\system.dat", FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(TestDrive::Exists(L"M:\\.windows-label"));
  auto names = volumes.TopLevelNames("M:\\");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".photo.jpg", "Folder", "firmware.bin", "hidden.dat", "system.dat"}));
  EXPECT_TRUE(volumes.TopLevelNames("N:\\").empty());
}

TEST_F(Win32VolumesTest, ListingAVolumeThatIsNotThereFails) {
  EXPECT_THROW(volumes.TopLevelNames("X:\\"), IOError);
}

TEST_F(Win32VolumesTest, RemovesFilesAndEmptyFoldersButNothingRecursively) {
  TestDrive::WriteBytes(L"M:\\old.bin", "old");
  CreateDirectoryW(L"M:\\Empty", nullptr);
  CreateDirectoryW(L"M:\\Full", nullptr);
  TestDrive::WriteBytes(L"M:\\Full\\keep.txt", "keep");

  EXPECT_TRUE(volumes.IsFolder("M:\\", "Full"));
  EXPECT_FALSE(volumes.IsFolder("M:\\", "old.bin"));
  EXPECT_FALSE(volumes.IsFolder("M:\\", "none"));
  EXPECT_TRUE(volumes.RemoveTopLevelItem("M:\\", "old.bin"));
  EXPECT_TRUE(volumes.RemoveTopLevelItem("M:\\", "Empty"));
  std::string why;
  EXPECT_FALSE(volumes.RemoveTopLevelItem("M:\\", "Full", &why));
  EXPECT_EQ(why, "Full: " + ErrorText(ERROR_DIR_NOT_EMPTY));  // the system's own words
  // A read-only file, and a file another program holds open: each says why it stays.
  TestDrive::WriteBytes(L"M:\\locked.bin", "locked");
  ASSERT_TRUE(SetFileAttributesW(L"M:\\locked.bin", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(volumes.RemoveTopLevelItem("M:\\", "locked.bin", &why));
  EXPECT_EQ(why, "locked.bin: " + ErrorText(ERROR_ACCESS_DENIED));
  SetFileAttributesW(L"M:\\locked.bin", FILE_ATTRIBUTE_NORMAL);
  HANDLE held = CreateFileW(L"M:\\locked.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(volumes.RemoveTopLevelItem("M:\\", "locked.bin", &why));
  EXPECT_EQ(why, "locked.bin: " + ErrorText(ERROR_SHARING_VIOLATION));
  CloseHandle(held);
  EXPECT_TRUE(volumes.RemoveTopLevelItem("M:\\", "locked.bin"));
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\Full\\keep.txt"), "keep");
  EXPECT_TRUE(volumes.RemoveTopLevelItem("M:\\", "gone.bin"));      // nothing there: nothing left
  EXPECT_FALSE(volumes.RemoveTopLevelItem("M:\\", "Full\\keep.txt"));  // only top-level items
  EXPECT_FALSE(volumes.RemoveTopLevelItem("M:\\", ".."));
  EXPECT_TRUE(TestDrive::Exists(L"M:\\Full\\keep.txt"));
  EXPECT_THROW(volumes.RemoveTopLevelItem("X:\\", "x.bin"), IOError);
  auto names = volumes.TopLevelNames("M:\\");
  EXPECT_EQ(names, std::vector<std::string>{"Full"});
}

TEST_F(Win32VolumesTest, MountedAndFileTests) {
  TestDrive::WriteBytes(L"M:\\firmware.bin", "image");
  CreateDirectoryW(L"M:\\Folder", nullptr);
  DWORD serial = 0;
  ASSERT_TRUE(GetVolumeInformationW(L"M:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
  char expected[16];
  std::snprintf(expected, sizeof expected, "%04lX-%04lX", serial >> 16, serial & 0xFFFF);
  EXPECT_EQ(volumes.VolumeIdentity("M:\\"), expected);
  EXPECT_EQ(volumes.VolumeIdentity("M:"), expected);
  EXPECT_NE(volumes.VolumeIdentity("N:\\"), expected);  // another drive, another file system
  EXPECT_EQ(volumes.VolumeIdentity("X:\\"), "");
  EXPECT_EQ(volumes.VolumeIdentity("M:\\Folder\\"), "");  // a folder is not a volume's root
  EXPECT_TRUE(volumes.FileExists("M:\\firmware.bin"));
  EXPECT_FALSE(volumes.FileExists("M:\\Folder"));
  EXPECT_FALSE(volumes.FileExists("M:\\none.bin"));
  EXPECT_TRUE(volumes.IgnoresCase("M:\\"));
  EXPECT_TRUE(volumes.TakesOnlyWindowsNames("M:\\"));
  EXPECT_EQ(volumes.ItemSize("M:\\", "firmware.bin"), 5u);
  EXPECT_EQ(volumes.ItemSize("M:\\", "Folder"), 0u);
  EXPECT_EQ(volumes.ItemSize("M:\\", "none.bin"), 0u);
  const VolumeFiles::Space space = volumes.FreeSpace("M:\\");
  EXPECT_GT(space.Available, 0u);
  EXPECT_GE(space.Unit, 1u);
  EXPECT_THROW(volumes.FreeSpace("X:\\"), IOError);

  // A file lies on the volume whose serial number its opened handle gives, however the
  // path reaches it: O:\firmware.bin directly or through the link on C: (see wine-prefix.sh).
  TestDrive::WriteBytes(L"O:\\firmware.bin", "image");
  const std::string o = volumes.VolumeIdentity("O:\\");
  EXPECT_EQ(volumes.IdentityOfFile("O:\\firmware.bin"), o);
  EXPECT_EQ(volumes.IdentityOfFile("C:\\o-firmware-link.bin"), o);
  EXPECT_EQ(volumes.IdentityOfFile("M:\\firmware.bin"), expected);
  EXPECT_THROW(volumes.IdentityOfFile("O:\\none.bin"), IOError);
  EXPECT_EQ(volumes.CoveredMountOf(o).Path, "");
  TestDrive::Empty(L"O:\\");
}

// The device search over the real drives: N: has no label, O: "ZVR-Update", P: "ZUVA Update",
// Q: "Oriven AVS" (see wine-prefix.sh).
TEST_F(Win32VolumesTest, DeviceSearchOverTheDrives) {
  struct Case {
    std::vector<std::wstring> holdingOnlyTheImage;
    std::string volume, model;
    bool candidate;
  };
  const Case cases[] = {
      {{}, "", "", false},
      {{L"P:\\"}, "P:\\", "Oriven", true},
      {{L"Q:\\"}, "Q:\\", "Oriven", true},
      {{L"P:\\", L"O:\\"}, "O:\\", "Selvra-SD", true},  // the first drive wins
      {{L"N:\\", L"O:\\"}, "", "", true},               // an unlabelled first candidate: no device
  };
  for (const Case& c : cases) {
    TestDrive::NoDevice();
    TestDrive::WriteBytes(L"M:\\firmware.bin", "x");  // beside notes.txt: not the device
    for (const std::wstring& drive : c.holdingOnlyTheImage) {
      TestDrive::Empty(drive);
      TestDrive::WriteBytes(drive + L"firmware.bin", "x");
    }
    DeviceSearch search = FindDevice(volumes);
    EXPECT_EQ(search.Volume, c.volume) << c.volume;
    EXPECT_EQ(search.DeviceName, c.model) << c.volume;
    EXPECT_EQ(search.Candidate, c.candidate) << c.volume;
  }

  // The old firmware beside a hidden photo: not the device, as on Linux.
  TestDrive::NoDevice();
  TestDrive::Empty(L"P:\\");
  TestDrive::WriteBytes(L"P:\\firmware.bin", "x");
  TestDrive::WriteBytes(L"P:\\.photo.jpg", "a user's photo");
  ASSERT_TRUE(SetFileAttributesW(L"P:\\.photo.jpg", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(FindDevice(volumes).Candidate);
  // A folder named firmware.bin is no firmware file: not the device.
  TestDrive::Empty(L"P:\\");
  CreateDirectoryW(L"P:\\firmware.bin", nullptr);
  TestDrive::WriteBytes(L"P:\\firmware.bin\\inside.txt", "inside");
  EXPECT_FALSE(FindDevice(volumes).Candidate);
  EXPECT_EQ(TestDrive::ReadBytes(L"P:\\firmware.bin\\inside.txt"), "inside");
  // Emptied by an interrupted update: the device.
  TestDrive::Empty(L"P:\\");
  EXPECT_EQ(FindDevice(volumes).Volume, "P:\\");
}

// The folders a system keeps at a volume's root for itself (Windows' "System Volume
// Information", a Linux desktop's trash, "lost+found") are no items of the volume: a drive
// that holds them beside the old firmware, or beside nothing, is the device. Only real
// folders of exactly those names are left out; every other item counts.
TEST_F(Win32VolumesTest, TheSystemsOwnFoldersAreNoItemsOfTheVolume) {
  TestDrive::NoDevice();
  TestDrive::Empty(TestDrive::kRoot);
  TestDrive::SystemVolumeInformation(TestDrive::kRoot);
  CreateDirectoryW(L"M:\\.Trash-1000", nullptr);
  CreateDirectoryW(L"M:\\.Trash-1000\\files", nullptr);
  TestDrive::WriteBytes(L"M:\\.Trash-1000\\files\\photo.jpg", "a photo the user threw away");
  CreateDirectoryW(L"M:\\lost+found", nullptr);
  TestDrive::WriteBytes(L"M:\\firmware.bin", "old");
  EXPECT_EQ(volumes.TopLevelNames("M:\\"), std::vector<std::string>{"firmware.bin"});
  DeviceSearch search = FindDevice(volumes);
  EXPECT_EQ(search.Volume, "M:\\");
  EXPECT_EQ(search.DeviceName, "Selvra");
  ASSERT_TRUE(volumes.RemoveTopLevelItem("M:\\", "firmware.bin"));
  EXPECT_TRUE(volumes.TopLevelNames("M:\\").empty());
  EXPECT_EQ(FindDevice(volumes).Volume, "M:\\");  // emptied by an interrupted update
  EXPECT_EQ(TestDrive::ReadBytes(L"M:\\System Volume Information\\IndexerVolumeGuid"),
            "{5c2a1f7e-0d4b-4c3a-9f1e-2b6d8a7c3e10}");

  const struct {
    const wchar_t* name;
    bool folder;
  } counted[] = {
      {L"System Volume Information", false}, {L"SYSTEM VOLUME INFORMATION", true}, {L"System Volume", true},
      {L".Trash-", true},  {L".Trash-1000x", true}, {L".Trash", true}, {L"lost+found", false},
  };
  for (const auto& c : counted) {
    TestDrive::Empty(TestDrive::kOtherRoot);
    const std::wstring path = TestDrive::kOtherRoot + c.name;
    if (c.folder)
      CreateDirectoryW(path.c_str(), nullptr);
    else
      TestDrive::WriteBytes(path, "a user's file");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(volumes.TopLevelNames("N:\\"), std::vector<std::string>{Utf8(c.name)}) << Utf8(c.name);
  }
}
