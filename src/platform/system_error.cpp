/*
 * Maps errno values to the Windows codes of SystemError in one switch, where several errno values
 * share a code.
 */
#include "platform/system_error.hpp"

#include <cerrno>

namespace fetchling::platform {

std::uint32_t SystemErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrorAccessDenied;
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    case ENAMETOOLONG:
      return kErrorInvalidName;
    default:
      // An errno value without a case counts as denied access; only 0 gives success.
      return kErrorAccessDenied;
  }
}

}  // namespace fetchling::platform
