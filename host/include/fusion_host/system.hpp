// The stand-in operating system of the host process: message boxes, the host program's path and
// its string resources. The plug-in reaches these through the process, as it would reach Windows.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fusion_host {

struct MessageBoxText {
  std::string text;
  std::string caption;
};

// Collects every message box shown while it lives (from any thread), instead of printing it.
class MessageBoxCapture {
 public:
  MessageBoxCapture();
  ~MessageBoxCapture();
  MessageBoxCapture(const MessageBoxCapture&) = delete;
  MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

  std::vector<MessageBoxText> Boxes() const;
  // The number of boxes whose text is `text`.
  int Count(const std::string& text) const;
  // Called by the stand-in system for each box shown.
  void Add(MessageBoxText box);

 private:
  mutable std::mutex mutex_;
  std::vector<MessageBoxText> boxes_;
};

// The host program as the plug-in sees it while this lives: its path and its string 720 (the
// host's language; absent means English).
class ScopedHostProgram {
 public:
  ScopedHostProgram(std::string path, std::optional<std::u16string> languageString = std::nullopt);
  ~ScopedHostProgram();
  ScopedHostProgram(const ScopedHostProgram&) = delete;
  ScopedHostProgram& operator=(const ScopedHostProgram&) = delete;
};

// Lowers one of the object's limits while this lives ("textResponseLimit" in bytes,
// "responseTimeoutMs", "destructionWaitMs"), so that tests reach it without sending hundreds of
// mebibytes or waiting for half a minute.
class ScopedTestSetting {
 public:
  ScopedTestSetting(std::string name, unsigned long long value);
  ~ScopedTestSetting();
  ScopedTestSetting(const ScopedTestSetting&) = delete;
  ScopedTestSetting& operator=(const ScopedTestSetting&) = delete;

 private:
  std::string name_;
};

}  // namespace fusion_host
