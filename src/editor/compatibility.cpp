/*
 * Judges the host by the two numbers packed into its version value.
 */
#include "editor/compatibility.hpp"

namespace fetchling::editor {
namespace {

constexpr std::uint32_t kMinimumBuild = 254;
constexpr std::uint32_t kMinimumVersion = 0x0200;

}  // namespace

bool IsCompatibleHost(const fusion::HostEditor* hostEditor) {
  if (hostEditor == nullptr || hostEditor->getVersion == nullptr) return false;
  const std::uint32_t version = hostEditor->getVersion();
  // 0x020000FE just passes: its low 12 bits are 254 and its high 16 bits 0x0200. Both tests must
  // hold, so 0x03000001 fails.
  return (version & 0xFFF) >= kMinimumBuild && (version >> 16) >= kMinimumVersion;
}

}  // namespace fetchling::editor
