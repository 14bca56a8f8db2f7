/*
 * Turns errno values into Windows codes, and those codes into Windows wording, so that a failed
 * POSIX call can be told as Windows would tell it. The two functions meet in the SystemError
 * codes: each code that the first can return has an entry in the text table of the second.
 */
#include <cerrno>

#include "platform/system_error.hpp"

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
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case EMFILE:
    case ENFILE:
      return kErrorCannotOpen;
    case EIO:
      return kErrorIoDevice;
    default:
      // Any other value, such as EINVAL, ends here too, so an unlisted failure still has a text
      // and is not taken for success.
      return kErrorAccessDenied;
  }
}

std::optional<std::u16string> SystemErrorText(std::uint32_t code) {
  struct Entry {
    std::uint32_t code;
    const char16_t* text;
  };
  static constexpr Entry kTexts[] = {
      {kErrorSuccess, u"The operation completed successfully.\r\n"},
      {kErrorFileNotFound, u"The system cannot find the file specified.\r\n"},
      {kErrorPathNotFound, u"The system cannot find the path specified.\r\n"},
      {kErrorCannotOpen, u"The system cannot open the file.\r\n"},
      {kErrorAccessDenied, u"Access is denied.\r\n"},
      {kErrorSharingViolation,
       u"The process cannot access the file because it is being used by another process.\r\n"},
      {kErrorDiskFull, u"There is not enough space on the disk.\r\n"},
      {kErrorInvalidName,
       u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
      {kErrorIoDevice, u"The request could not be performed because of an I/O device error.\r\n"},
  };
  // The codes in the table are distinct, so the order of its entries does not matter.
  for (const Entry& entry : kTexts) {
    if (entry.code == code) return std::u16string(entry.text);
  }
  return std::nullopt;
}

}  // namespace fetchling::platform
