/*
 * Supplies a table of system functions answered from one mutex-guarded state instead of the real
 * system. Scoped objects write that state: a capture collects message boxes, and the others set
 * the program path, language string and named test settings until they are destroyed. The exported
 * function at the end hands out the table, whose routines read the state at each call.
 */
#include "fusion_host/system.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "fusion/host_formats.hpp"
#include "fusion/stand_in_system.hpp"

namespace fusion_host {
namespace {

constexpr unsigned kLanguageStringId = 720;

struct SystemState {
  std::mutex mutex;
  MessageBoxCapture* capture = nullptr;
  std::optional<std::string> programPath;
  std::optional<std::u16string> languageString;
  std::map<std::string, unsigned long long> testSettings;
};

SystemState& State() {
  static SystemState state;
  return state;
}

int MessageBox(const char* text, const char* caption) {
  // Held through Add, so a capture's destructor, which needs this mutex, cannot finish while a box
  // is being stored. The lock order is therefore this mutex first, then the capture's own.
  std::lock_guard<std::mutex> guard(State().mutex);
  if (State().capture == nullptr) {
    std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
  } else {
    State().capture->Add(MessageBoxText{text, caption});
  }
  return 1;
}

std::size_t HostProgramPath(char* buffer, std::size_t size) {
  std::lock_guard<std::mutex> guard(State().mutex);
  // A path is never cut short: five characters need a size of at least 6 for the terminator,
  // otherwise the result is 0 and the buffer stays untouched.
  if (!State().programPath || State().programPath->size() + 1 > size) return 0;
  std::memcpy(buffer, State().programPath->c_str(), State().programPath->size() + 1);
  return State().programPath->size();
}

int HostProgramString(unsigned id, char16_t* buffer, int size) {
  std::lock_guard<std::mutex> guard(State().mutex);
  if (id != kLanguageStringId || !State().languageString || size <= 0) return 0;
  const std::u16string& text = *State().languageString;
  // Unlike the path, this text is truncated to fit: ten units with a size of 4 give three units,
  // the terminator and a result of 3.
  const int length = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::copy_n(text.begin(), length, buffer);
  buffer[length] = u'\0';
  return length;
}

unsigned long long TestSetting(const char* name) {
  std::lock_guard<std::mutex> guard(State().mutex);
  const auto found = State().testSettings.find(name);
  // An unset name reads as 0, the same as a setting stored as 0.
  return found == State().testSettings.end() ? 0 : found->second;
}

const fusion::StandInSystem kSystem{&MessageBox, &HostProgramPath, &HostProgramString,
                                    &TestSetting};

}  // namespace

MessageBoxCapture::MessageBoxCapture() {
  std::lock_guard<std::mutex> guard(State().mutex);
  State().capture = this;
}

MessageBoxCapture::~MessageBoxCapture() {
  std::lock_guard<std::mutex> guard(State().mutex);
  // A newer capture may have taken over, and must stay registered when an older one ends.
  if (State().capture == this) State().capture = nullptr;
}

void MessageBoxCapture::Add(MessageBoxText box) {
  std::lock_guard<std::mutex> guard(mutex_);
  boxes_.push_back(std::move(box));
}

std::vector<MessageBoxText> MessageBoxCapture::Boxes() const {
  // The copy is made under the lock, so callers can walk it while other threads add boxes.
  std::lock_guard<std::mutex> guard(mutex_);
  return boxes_;
}

int MessageBoxCapture::Count(const std::string& text) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(std::count_if(
      boxes_.begin(), boxes_.end(), [&](const MessageBoxText& box) { return box.text == text; }));
}

ScopedHostProgram::ScopedHostProgram(std::string path,
                                     std::optional<std::u16string> languageString) {
  std::lock_guard<std::mutex> guard(State().mutex);
  State().programPath = std::move(path);
  State().languageString = std::move(languageString);
}

ScopedHostProgram::~ScopedHostProgram() {
  std::lock_guard<std::mutex> guard(State().mutex);
  // Clears instead of restoring earlier values, so two of these scopes should not overlap.
  State().programPath.reset();
  State().languageString.reset();
}

ScopedTestSetting::ScopedTestSetting(std::string name, unsigned long long value)
    : name_(std::move(name)) {
  std::lock_guard<std::mutex> guard(State().mutex);
  // Uses the member because the parameter has already been moved from.
  State().testSettings[name_] = value;
}

ScopedTestSetting::~ScopedTestSetting() {
  std::lock_guard<std::mutex> guard(State().mutex);
  State().testSettings.erase(name_);
}

}  // namespace fusion_host

// Found by the plug-in's platform layer in the process, as the plug-in would find Windows.
FUSION_STAND_IN_EXPORT const fusion::StandInSystem* FusionStandInSystem() {
  return &fusion_host::kSystem;
}
