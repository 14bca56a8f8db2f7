#include <cstdio>
#include <string>

#include "platform/message_box.hpp"
#include "platform/stand_in.hpp"

namespace fetchling::platform {

void ShowMessageBox(std::string_view text, std::string_view caption) {
  // A string_view need not end in a null, which both ways out need.
  const std::string textCopy(text);
  const std::string captionCopy(caption);
  const fusion::StandInSystem* system = StandIn();
  if (system != nullptr && system->messageBox != nullptr) {
    system->messageBox(textCopy.c_str(), captionCopy.c_str());
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", captionCopy.c_str(), textCopy.c_str());
}

}  // namespace fetchling::platform
