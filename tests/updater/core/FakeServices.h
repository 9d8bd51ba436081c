#pragma once

#include "updater/core/Services.h"
#include "updater/core/Volumes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <map>
#include <string>
#include <vector>

// An image held open: its bytes, which the test may change as a file is changed in place
// while it is held open (or which stay as they were when it was opened: a file deleted or
// replaced under another name does not change what is held).
class FakeImage : public Flashwell::OpenImage {
 public:
  FakeImage(std::string path, std::shared_ptr<const std::string> bytes, std::string held = {})
      : OpenImage(std::move(path)), bytes_(std::move(bytes)), held_(std::move(held)) {}
  std::string HeldPath() const override { return held_.empty() ? Path() : held_; }
  std::size_t Read(std::uint64_t offset, char* buffer, std::size_t size) const override {
    if (offset >= bytes_->size()) return 0;
    return bytes_->copy(buffer, size, static_cast<std::size_t>(offset));
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::string held_;
};

// Copier and ejector that hold the finishing call until the test delivers it. The copier
// opens an image from its file, or from images (whose bytes the test may change while the
// image is held), and keeps the image of the last copy or check.
class FakeStep : public Flashwell::Copier, public Flashwell::Ejector {
 public:
  std::shared_ptr<Flashwell::OpenImage> Open(const std::string& path) override {
    const std::string heldPath = held.count(path) ? held.at(path) : std::string();
    if (images.count(path)) return std::make_shared<FakeImage>(path, images.at(path), heldPath);
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    if (!in) throw Flashwell::IOError("No such file or directory", 2);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::make_shared<FakeImage>(path, std::make_shared<const std::string>(bytes.str()), heldPath);
  }
  void Start(std::shared_ptr<const Flashwell::OpenImage> image, const std::string& volume,
             Flashwell::StepDone done) override {
    starts.push_back(image->Path() + " -> " + volume);
    given = std::move(image);
    pending = std::move(done);
  }
  void Check(std::shared_ptr<const Flashwell::OpenImage> image, const std::string& volume, const std::string& name,
             Flashwell::StepDone done) override {
    starts.push_back("check " + image->Path() + " against " + volume + "/" + name);
    given = std::move(image);
    pending = std::move(done);
  }
  // All the bytes of the image given last, as the copier would read them.
  std::string GivenBytes() const {
    std::string bytes;
    char chunk[50000];  // not a divisor of any chunk size of the image's
    while (const std::size_t got = given->Read(bytes.size(), chunk, sizeof chunk)) bytes.append(chunk, got);
    return bytes;
  }
  void Start(const std::string& volume, Flashwell::StepDone done) override {
    starts.push_back("eject " + volume);
    pending = std::move(done);
  }
  bool Running() const { return static_cast<bool>(pending); }
  void Finish(Flashwell::StepResult r = {}) {
    auto done = std::move(pending);
    pending = nullptr;
    done(r);
  }
  std::vector<std::string> starts;
  Flashwell::StepDone pending;
  std::shared_ptr<const Flashwell::OpenImage> given;
  std::map<std::string, std::shared_ptr<std::string>> images;  // bytes of images that have no file, by path
  std::map<std::string, std::string> held;  // the path that leads to the file held, by the path opened
};

class FakeAsk : public Flashwell::Dialogs {
 public:
  void Message(const std::string& text) override { messages.push_back(text); }
  std::string OpenFirmware(const std::string& type, const std::string& ext) override {
    opened.push_back(type + " " + ext);
    if (whileOpen) whileOpen();
    if (answers.empty()) return std::string();
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::vector<std::string> messages, opened, answers;
  std::function<void()> whileOpen;  // runs while the open dialog is up
};

class FakeKeys : public Flashwell::Keyboard {
 public:
  bool ShiftKey() override { return shift; }
  bool shift = false;
};

class FakeResources : public Flashwell::Resources {
 public:
  explicit FakeResources(std::string folder = "/res") : folder_(std::move(folder)) {}
  // Joined with the system's separator, as the tests build their file paths.
  std::string Child(const std::string& name) override { return (std::filesystem::path(folder_) / name).string(); }

 private:
  std::string folder_;
};
