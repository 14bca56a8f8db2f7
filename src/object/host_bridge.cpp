/*
 * Reaches the host's services through the function table in the run header, where the RunFunction
 * value is the index. Each call passes the run record and two words, 0 where a word is not used.
 */
#include "object/host_bridge.hpp"

#include <algorithm>

namespace fetchling::object {

using fusion::HostWord;
using fusion::RunFunction;

HostWord HostBridge::Call(RunFunction function, HostWord first, HostWord second) const {
  return runRecord_->runHeader->functions[static_cast<int>(function)](runRecord_, first, second);
}

void HostBridge::Rehandle() const {
  Call(RunFunction::Rehandle, 0, 0);
}

void HostBridge::GenerateEvent(int number) const {
  Call(RunFunction::GenerateEvent, number, 0);
}

HostText HostBridge::ReturnString(std::u16string_view text) const {
  // In bytes and with the closing null: "ab" takes (2 + 1) * 2 = 6.
  const auto bytes = static_cast<HostWord>((text.size() + 1) * sizeof(char16_t));
  auto* buffer = reinterpret_cast<char16_t*>(Call(RunFunction::AllocateString, 0, bytes));
  // With no buffer nothing is copied and the null goes to the caller; ResponseContent relies on it
  // to notice a text that did not fit.
  if (buffer != nullptr) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
  }
  return HostText{buffer};
}

HostWord HostBridge::NextParameter(HostWord kind) const {
  return Call(RunFunction::NextParameter, kind, 0);
}

HostWord HostBridge::FirstExpressionParameter(HostWord kind, HostWord argument) const {
  return Call(RunFunction::FirstExpressionParameter, kind, argument);
}

HostWord HostBridge::NextExpressionParameter(HostWord kind, HostWord argument) const {
  return Call(RunFunction::NextExpressionParameter, kind, argument);
}

}  // namespace fetchling::object
