// Reads Flashwell.exe's resources back through the system, as Explorer's properties page does.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "updater/win32/BesideMe.h"

namespace {

class FlashwellResourcesTest : public ::testing::Test {
 protected:
  // GetFileVersionInfoSizeW returns 0 when the file has no version resource; a fatal assertion in
  // SetUp keeps the test body from running on an empty block.
  void SetUp() override {
    exe = BesideMe(L"Flashwell.exe");
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    info.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  }

  // Looks the name up in the string table for US English (0409) with the Unicode code page (04B0);
  // a failed lookup yields "<missing>", so EXPECT_EQ prints a readable mismatch instead of
  // touching a null pointer.
  std::wstring String(const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || !value) return L"<missing>";
    return static_cast<const wchar_t*>(value);
  }

  std::wstring exe;
  std::vector<char> info;
};

// Maps the executable as data and image resource, so its resources can be read without running its
// code; the module is freed only when the load succeeded.
struct ModuleAsData {
  explicit ModuleAsData(const std::wstring& path)
      : module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ModuleAsData() {
    if (module) FreeLibrary(module);
  }
  // Returns the resource's raw bytes; a resource that is not found gives an empty string, so
  // callers check the size before parsing.
  std::string Resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
  }
  HMODULE module;
};

}  // namespace

TEST_F(FlashwellResourcesTest, VersionStringsInUsEnglish) {
  EXPECT_EQ(String(L"CompanyName"), L"Ondravel");
  EXPECT_NE(String(L"LegalCopyright").find(L"Ondravel"), std::wstring::npos);
  EXPECT_EQ(String(L"FileVersion"), L"1.5.0.0");
  EXPECT_EQ(String(L"FileDescription"), L"Ondravel Firmware Updater");
  EXPECT_EQ(String(L"ProductVersion"), L"1.5.0");
  EXPECT_EQ(String(L"ProductName"), L"Firmware Updater");
  EXPECT_EQ(String(L"OriginalFilename"), L"Flashwell.exe");
  EXPECT_NE(String(L"LongVersion").find(L"Ondravel"), std::wstring::npos);
  EXPECT_EQ(String(L"PackageInfo"), L"Ondravel Firmware Updater");
  EXPECT_EQ(String(L"Release"), L"Final");

  // Each translation entry is a language and code-page pair; 1033 is 0x0409, the same US English
  // language that String's key uses.
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  ASSERT_GE(length, sizeof(Translation));
  EXPECT_EQ(translation->language, 1033);
}

TEST_F(FlashwellResourcesTest, FixedVersionIsAnApplicationOfVersion1500) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG puts its second argument in the high word: 1 high and 5 low, with a zero low double
  // word, reads as 1.5.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(5, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(5, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  // Only flags that the mask declares valid count, so no debug, prerelease or similar flag may be
  // set.
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
}

TEST_F(FlashwellResourcesTest, IsAStripped64BitWindowsGuiProgram) {
  HANDLE file = CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::vector<char> head(4096);
  DWORD got = 0;
  // The DOS header and the NT headers it points to through e_lfanew are read from these first 4096
  // bytes.
  ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &got, nullptr);
  CloseHandle(file);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(head.data());
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(head.data() + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);  // PE32+
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  // Stripped: no symbol table, so no debug sections either (their long names live there).
  EXPECT_EQ(nt->FileHeader.PointerToSymbolTable, 0u);
  EXPECT_EQ(nt->FileHeader.NumberOfSymbols, 0u);
  // IMAGE_FIRST_SECTION steps past the optional header by its declared size to reach the section
  // table.
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    // Section names fill 8 bytes and lack a terminating NUL when full, so strnlen caps the length;
    // a name starting with "/" is an offset into the symbol string table.
    const std::string name(reinterpret_cast<const char*>(section->Name), strnlen(reinterpret_cast<const char*>(section->Name), 8));
    EXPECT_TRUE(name.rfind(".debug", 0) != 0 && name.rfind("/", 0) != 0) << name;
  }
}

TEST_F(FlashwellResourcesTest, ManifestAsksForNoElevationAndCommonControls6) {
  ModuleAsData module(exe);
  ASSERT_NE(module.module, nullptr);
  std::string manifest = module.Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  for (const char* part : {"name=\"Flashwell.exe\" version=\"1.5.0.0\" processorArchitecture=\"*\"",
                           "level=\"asInvoker\" uiAccess=\"false\"", "Microsoft.Windows.Common-Controls",
                           "version=\"6.0.0.0\"", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", ">True/pm<", ">PerMonitorV2, PerMonitor<"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST_F(FlashwellResourcesTest, IconGroupHoldsSevenImages) {
  ModuleAsData module(exe);
  std::string group = module.Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  // The group starts with a 6-byte header of three WORDs: reserved, type and image count, the last
  // at offset 4.
  ASSERT_GE(group.size(), 6u);
#pragma pack(push, 2)
  // Packing to 2 gives the 14-byte entry layout of the group resource instead of the padded 16
  // bytes.
  struct Entry {
    BYTE width, height, colors, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(count, 7);
  // With seven entries the resource must be exactly 6 + 7 × 14 = 104 bytes.
  ASSERT_EQ(group.size(), 6 + count * sizeof(Entry));
  std::vector<std::pair<int, int>> images;  // size, bits per pixel
  for (WORD i = 0; i < count; ++i) {
    const auto* e = reinterpret_cast<const Entry*>(group.data() + 6 + i * sizeof(Entry));
    // A width byte of 0 stands for 256 pixels, as for the 256 × 256 32-bit image.
    images.emplace_back(e->width ? e->width : 256, e->bits);
  }
  EXPECT_EQ(images, (std::vector<std::pair<int, int>>{{48, 8}, {32, 8}, {16, 8}, {256, 32}, {48, 32}, {32, 32}, {16, 32}}));
}
