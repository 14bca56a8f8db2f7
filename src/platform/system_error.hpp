// Windows system error codes, the ones the plug-in tells apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fetchling::platform {

enum SystemError : std::uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorCannotOpen = 4,
  kErrorSharingViolation = 32,
  kErrorDiskFull = 112,
  kErrorInvalidName = 123,
  kErrorIoDevice = 1117,
};

// The Windows code for a POSIX errno value (POSIX systems only).
std::uint32_t SystemErrorFromErrno(int error);

// The system's text for a code, with its own line ending, as Windows words it; nothing for a code
// it has no text for.
std::optional<std::u16string> SystemErrorText(std::uint32_t code);

}  // namespace fetchling::platform
