#pragma once

#include "updater/core/Services.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Copier and ejector that hold the finishing call until the test delivers it.
class FakeStep : public Flashwell::Copier, public Flashwell::Ejector {
 public:
  void Start(const std::string& source, const std::string& volume, Flashwell::StepDone done) override {
    starts.push_back(source + " -> " + volume);
    pending = std::move(done);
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
