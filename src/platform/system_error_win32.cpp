/*
 * Asks Windows for its text of an error code and copies it into a string of our own.
 */
#include <windows.h>

#include <memory>

#include "platform/system_error.hpp"

namespace fetchling::platform {
namespace {

struct LocalMemoryFree {
  void operator()(wchar_t* text) const { LocalFree(text); }
};

}  // namespace

std::optional<std::u16string> SystemErrorText(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the call stores a pointer to memory it allocates, hence the cast of its
  // address.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buffer),
      0, nullptr);
  // Owned before the length test, so both returns free the buffer.
  const std::unique_ptr<wchar_t, LocalMemoryFree> owned(buffer);
  if (length == 0 || buffer == nullptr) return std::nullopt;
  return std::u16string(buffer, buffer + length);
}

}  // namespace fetchling::platform
