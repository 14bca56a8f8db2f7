#include <dlfcn.h>
#include <unistd.h>

#include <array>

#include "platform/module.hpp"
#include "platform/stand_in.hpp"

namespace fetchling::platform {

namespace {

std::string FindModulePath() {
  Dl_info info{};
  // Any address inside this library names it.
  if (dladdr(reinterpret_cast<const void*>(&FindModulePath), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  // The path as the host loaded it: its sibling files sit beside it, also when it is a link.
  return info.dli_fname;
}

}  // namespace

void RememberModule(void* /*moduleHandle*/) {
  // Found from an address inside the library instead.
  ModulePath();
}

const std::string& ModulePath() {
  static const std::string path = FindModulePath();
  return path;
}

std::string HostProgramPath() {
  std::array<char, 4096> buffer{};
  const fusion::StandInSystem* system = StandIn();
  if (system != nullptr && system->hostProgramPath != nullptr) {
    const std::size_t length = system->hostProgramPath(buffer.data(), buffer.size());
    if (length > 0 && length < buffer.size()) return std::string(buffer.data(), length);
  }
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return length > 0 ? std::string(buffer.data(), std::size_t(length)) : std::string();
}

std::u16string HostProgramString(unsigned id) {
  const fusion::StandInSystem* system = StandIn();
  if (system == nullptr || system->hostProgramString == nullptr) return {};
  // The host's strings are read into a buffer of 20 characters.
  std::array<char16_t, 20> buffer{};
  const int length = system->hostProgramString(id, buffer.data(), int(buffer.size()));
  if (length <= 0) return {};
  return std::u16string(
      buffer.data(), std::size_t(length) < buffer.size() ? std::size_t(length) : buffer.size() - 1);
}

}  // namespace fetchling::platform
