// The game's side of error reporting: the condition and the two expressions.
#include "object/report.hpp"
#include "object/run_object.hpp"

namespace fetchling::object {

bool RunObject::AlwaysTrue() {
  return true;
}

HostText RunObject::ErrorText() {
  return hostBridge.ReturnString(errorText);
}

HostText RunObject::ErrorAction() {
  return hostBridge.ReturnString(errorAction);
}

HostText RunObject::ErrorQueryName() {
  return hostBridge.ReturnString(errorQueryName);
}

void Report(RunObject& object, std::u16string_view text, std::u16string_view action) {
  object.ReportError(text, action);
}

}  // namespace fetchling::object
