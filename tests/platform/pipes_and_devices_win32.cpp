#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "pipes_and_devices.hpp"

namespace fetchling_test {

// A pipe lives while its server's handle is open; no client ever writes to it. The old device
// names stand for a device in any folder, with or without the "\\.\" prefix.
SpecialFiles::SpecialFiles(const TempFolder& folder) {
  static std::atomic<unsigned> count{0};
  const std::wstring pipe = L"\\\\.\\pipe\\fetchling-test-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(count++);
  const HANDLE server =
      CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make a pipe");
  held_ = std::shared_ptr<void>(server, &CloseHandle);
  const std::string base = folder.Path().string();
  paths_ = {std::string(pipe.begin(), pipe.end()), "\\\\.\\NUL", "NUL", base + "\\nul",
            base + "/con"};
}

std::optional<std::string> SizelessFile() {
  return std::nullopt;
}

}  // namespace fetchling_test
