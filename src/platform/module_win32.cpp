#include <windows.h>

#include <array>
#include <memory>
#include <type_traits>

#include "platform/library_module_win32.hpp"
#include "platform/module.hpp"
#include "platform/stand_in.hpp"
#include "platform/wide_text_win32.hpp"

namespace fetchling::platform {
namespace {

HMODULE libraryModule = nullptr;

std::string ModuleFileName(HMODULE module) {
  // A long path grows the buffer until the name fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // A name that does not fit is cut and the full buffer size returned, so only a smaller length
    // is a whole name: 260 from a buffer of 260 means another try with 520.
    const DWORD length = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return Utf8(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

struct LibraryFree {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using LoadedLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFree>;

// The host's strings are read into a buffer of 20 characters.
constexpr int kHostStringBuffer = 20;

}  // namespace

void RememberModule(void* moduleHandle) {
  libraryModule = static_cast<HMODULE>(moduleHandle);
}

HMODULE LibraryModule() {
  return libraryModule;
}

const std::string& ModulePath() {
  // Worked out once; with a null handle this would be the host program's path instead.
  static const std::string path = ModuleFileName(libraryModule);
  return path;
}

std::string HostProgramPath() {
  const fusion::StandInSystem* system = StandIn();
  if (system != nullptr && system->hostProgramPath != nullptr) {
    std::array<char, 4096> buffer{};
    const std::size_t length = system->hostProgramPath(buffer.data(), buffer.size());
    // An empty answer, or one that does not fit, falls through to the system's own.
    if (length > 0 && length < buffer.size()) return std::string(buffer.data(), length);
  }
  return ModuleFileName(nullptr);
}

std::u16string HostProgramString(unsigned id) {
  std::array<char16_t, kHostStringBuffer> buffer{};
  int length = 0;
  const fusion::StandInSystem* system = StandIn();
  if (system != nullptr && system->hostProgramString != nullptr) {
    length = system->hostProgramString(id, buffer.data(), int(buffer.size()));
  } else {
    // The program's resources only, none of its code.
    const LoadedLibrary program(
        LoadLibraryExW(Wide(HostProgramPath()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!program) return {};
    std::array<wchar_t, kHostStringBuffer> wide{};
    length = LoadStringW(program.get(), id, wide.data(), int(wide.size()));
    // wchar_t is 16 bits wide on Windows, so the units copy over one for one.
    std::copy(wide.begin(), wide.end(), buffer.begin());
  }
  if (length <= 0) return {};
  // At most 19 characters are kept, the last place being the terminator's: a reported length of 25
  // gives 19, one of 7 gives 7.
  const std::size_t kept =
      std::size_t(length) < buffer.size() ? std::size_t(length) : buffer.size() - 1;
  return std::u16string(buffer.data(), kept);
}

}  // namespace fetchling::platform
