// What CreateFileBeside asks of each system: one try at a new file of a given name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.hpp"

namespace fetchling::platform {

struct NewFileTry {
  File file;                // open when the file was made
  std::uint32_t error = 0;  // Windows code of the failure
  bool nameTaken = false;   // a file of that name exists: another name may do
};

// Creates `nativePath` for writing, failing when it exists already.
NewFileTry CreateNewFile(const std::string& nativePath, FileReaders readers);
// This process's number, which keeps the names of two processes apart.
unsigned long ProcessId();

}  // namespace fetchling::platform
