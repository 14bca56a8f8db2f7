// Which files this process holds open, as the system tells: for tests that a file was closed.
#pragma once

#include <filesystem>

namespace fetchling_test {

// Whether the process holds `file` open.
bool HoldsOpen(const std::filesystem::path& file);

// How many files directly in `folder` the process holds open.
int OpenFilesIn(const std::filesystem::path& folder);

}  // namespace fetchling_test
