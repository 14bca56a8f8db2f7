// Windows system error codes, the ones the plug-in tells apart.
#pragma once

#include <cstdint>

namespace fetchling::platform {

enum SystemError : std::uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorSharingViolation = 32,
  kErrorInvalidName = 123,
};

// The Windows code for a POSIX errno value.
std::uint32_t SystemErrorFromErrno(int error);

}  // namespace fetchling::platform
