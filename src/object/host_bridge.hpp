// The instance's access to the host's run-time services, through the run header's function table.
#pragma once

#include <string_view>

#include "fusion/host_formats.hpp"

namespace fetchling::object {

// A text result that already lives in host-owned string space (see HostBridge::ReturnString).
struct HostText {
  const char16_t* text;
};

class HostBridge {
 public:
  explicit HostBridge(fusion::RunRecord* runRecord) : runRecord_(runRecord) {}

  // Asks the host to call HandleRunObject again; callable from any thread.
  void Rehandle() const;
  // Makes the host evaluate the events that use condition `number` of this instance.
  void GenerateEvent(int number) const;
  // Copies `text` into host-owned string space; null when the host has none.
  HostText ReturnString(std::u16string_view text) const;

  fusion::HostWord NextParameter(fusion::HostWord kind) const;
  fusion::HostWord FirstExpressionParameter(fusion::HostWord kind, fusion::HostWord argument) const;
  fusion::HostWord NextExpressionParameter(fusion::HostWord kind, fusion::HostWord argument) const;

 private:
  fusion::HostWord Call(fusion::RunFunction function, fusion::HostWord first,
                        fusion::HostWord second) const;

  fusion::RunRecord* runRecord_;
};

}  // namespace fetchling::object
