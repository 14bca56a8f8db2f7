// Plain message boxes: OK button, no owner window, shown on the calling thread.
#pragma once

#include <string_view>

namespace fetchling::platform {

// Texts are UTF-8.
void ShowMessageBox(std::string_view text, std::string_view caption);

}  // namespace fetchling::platform
