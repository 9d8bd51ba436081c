#pragma once

#include "updater/core/Volumes.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

// Volumes held in memory: each has a label, a list of top-level items and the identity of
// its file system (its path unless a test gives another), its free space and the sizes of
// its items (0 unless given; an item removed gives its size back to the free space). Items
// named in folders are folders; items named in stuck cannot be removed, for the reason given
// there; a volume in unreadable throws when listed. A file lies on the volume fileSystems
// gives for its path, else on volume 0; covered gives, by identity, where a file system lies
// hidden under another volume. Every volume ignores letter case when ignoreCase is set, and
// takes only the names Windows allows when windowsNames is.
class FakeVolumes : public Flashwell::VolumeFiles {
 public:
  struct Vol {
    std::string Path, Label;
    std::vector<std::string> Items;
    std::string Identity = {};
    std::uint64_t Free = 1 << 20, Unit = 1;
    std::map<std::string, std::uint64_t> Sizes = {};
  };
  std::vector<Vol> volumes{{"/", "root", {"bin", "etc"}}};
  std::set<std::string> unreadable, files, folders;
  std::map<std::string, std::string> stuck, fileSystems;
  std::map<std::string, CoveredMount> covered;
  bool ignoreCase = false, windowsNames = false;
  int scans = 0, openScans = 0;

  Vol& Add(const std::string& path, const std::string& label, std::vector<std::string> items) {
    volumes.push_back({path, label, std::move(items)});
    return volumes.back();
  }
  // The volume seen at path: the last one mounted there (it covers those before it).
  Vol* Find(const std::string& path) {
    for (auto v = volumes.rbegin(); v != volumes.rend(); ++v)
      if (v->Path == path) return &*v;
    return nullptr;
  }
  // Unmounts the volume seen at path.
  void Unplug(const std::string& path) {
    for (auto it = volumes.rbegin(); it != volumes.rend(); ++it)
      if (it->Path == path) {
        volumes.erase(std::next(it).base());
        return;
      }
  }

  int VolumeCount() override { return static_cast<int>(volumes.size()); }
  std::string VolumePath(int i) override {
    return i >= 0 && i < VolumeCount() ? volumes[static_cast<std::size_t>(i)].Path : std::string();
  }
  std::vector<std::string> TopLevelNames(const std::string& volume) override {
    Vol* v = Find(volume);
    if (!v || unreadable.count(volume)) throw Flashwell::IOError("cannot list " + volume, 5);
    return v->Items;
  }
  std::string VolumeLabel(const std::string& volume) override {
    Vol* v = Find(volume);
    return v ? v->Label : std::string();
  }
  void BeginScan() override { ++scans, ++openScans; }
  void EndScan() override { --openScans; }
  std::string VolumeIdentity(const std::string& volume) override {
    Vol* v = Find(volume);
    return !v ? std::string() : v->Identity.empty() ? v->Path : v->Identity;
  }
  bool IsFolder(const std::string&, const std::string& name) override { return folders.count(name) > 0; }
  bool RemoveTopLevelItem(const std::string& volume, const std::string& name, std::string* why = nullptr) override {
    Vol* v = Find(volume);
    if (!v) throw Flashwell::IOError("volume gone", 2);
    if (stuck.count(name)) {
      if (why) *why = stuck.at(name);
      return false;
    }
    std::erase(v->Items, name);
    if (auto size = v->Sizes.find(name); size != v->Sizes.end()) {
      v->Free += size->second;  // its room is free again
      v->Sizes.erase(size);
    }
    return true;
  }
  bool IgnoresCase(const std::string&) override { return ignoreCase; }
  bool TakesOnlyWindowsNames(const std::string&) override { return windowsNames; }
  std::string IdentityOfFile(const std::string& path) override {
    return VolumeIdentity(fileSystems.count(path) ? fileSystems.at(path) : volumes.front().Path);
  }
  CoveredMount CoveredMountOf(const std::string& identity) override {
    return covered.count(identity) ? covered.at(identity) : CoveredMount{};
  }
  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  Space FreeSpace(const std::string& volume) override {
    Vol* v = Find(volume);
    if (!v) throw Flashwell::IOError("volume gone", 2);
    return {v->Free, v->Unit};
  }
  std::uint64_t ItemSize(const std::string& volume, const std::string& name) override {
    Vol* v = Find(volume);
    return v && v->Sizes.count(name) ? v->Sizes.at(name) : 0;
  }
};
