#include <windows.h>

#include <string>

#include "platform/message_box.hpp"
#include "platform/stand_in.hpp"
#include "platform/wide_text_win32.hpp"

namespace fetchling::platform {

void ShowMessageBox(std::string_view text, std::string_view caption) {
  // A host stand-in in the process observes the box; a real host gets the system's.
  const fusion::StandInSystem* system = StandIn();
  if (system != nullptr && system->messageBox != nullptr) {
    system->messageBox(std::string(text).c_str(), std::string(caption).c_str());
    return;
  }
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), MB_OK);
}

}  // namespace fetchling::platform
