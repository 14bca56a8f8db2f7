// The last query's body as raw bytes, for what is not text: its size, and a copy into the game's
// memory. The game's memory is addressed as the host passes addresses, in 32 bits.
#include <cstring>

#include "object/run_object.hpp"

namespace fetchling::object {

bool RunObject::BodyNotInMemory(std::u16string_view action) {
  if (lastQuery->request.downloadToPath.empty() || lastQuery->response.keptAsText) return false;
  ReportError(u"The response was downloaded to a file, and so is not in memory.", action);
  return true;
}

std::int32_t RunObject::ResponseBodyByteCount() {
  constexpr char16_t kAction[] = u"Reading response body size in bytes";
  if (NoQueryCompleted(kAction) || BodyNotInMemory(kAction)) return -1;
  // A body kept in memory stops far below 2 GiB.
  return static_cast<std::int32_t>(lastQuery->response.bytes.size());
}

void RunObject::CopyBodyToMemory(std::int32_t address, std::int32_t maximum) {
  constexpr char16_t kAction[] = u"Copying response body to memory";
  if (NoQueryCompleted(kAction) || BodyNotInMemory(kAction)) return;
  const std::vector<std::uint8_t>& bytes = lastQuery->response.bytes;
  if (maximum < 0) {
    ReportError(text::WideTextStream() << u"The maximum size " << maximum << u" is negative.",
                kAction);
    return;
  }
  if (address == 0) {
    ReportError(text::WideTextStream() << u"The memory address is 0; give the address of a block "
                                          u"of at least "
                                       << bytes.size() << u" bytes.",
                kAction);
    return;
  }
  if (bytes.size() > static_cast<std::size_t>(maximum)) {
    ReportError(text::WideTextStream()
                    << u"The response body is " << bytes.size()
                    << u" bytes, more than the maximum of " << maximum << u"; nothing was copied.",
                kAction);
    return;
  }
  auto* destination = reinterpret_cast<std::uint8_t*>(
      static_cast<std::uintptr_t>(static_cast<std::uint32_t>(address)));
  if (!bytes.empty()) std::memcpy(destination, bytes.data(), bytes.size());
}

}  // namespace fetchling::object
