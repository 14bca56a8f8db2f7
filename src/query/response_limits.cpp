/*
 * Gives the limits in force by asking a test host, on each call, for a lower value and otherwise
 * keeping the built-in constant. No value is stored here, so a changed setting takes effect at the
 * next call.
 */
#include "query/response_limits.hpp"

#include "platform/stand_in.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {

namespace {

// A test host's lower value of a limit; never a higher one.
std::uint64_t Lowered(const char* name, std::uint64_t limit) {
  const fusion::StandInSystem* system = platform::StandIn();
  if (system == nullptr || system->testSetting == nullptr) return limit;
  const std::uint64_t lowered = system->testSetting(name);
  // Zero counts as no setting. With a limit of 30000, a setting of 500 gives 500, while 0 or 60000
  // gives 30000.
  return lowered == 0 || lowered > limit ? limit : lowered;
}

}  // namespace

std::uint64_t TextResponseLimit() {
  return Lowered("textResponseLimit", kTextResponseLimit);
}

std::chrono::milliseconds ResponseTimeout() {
  return std::chrono::milliseconds(
      Lowered("responseTimeoutMs", static_cast<std::uint64_t>(kResponseTimeout.count())));
}

std::chrono::milliseconds DestructionWait() {
  return std::chrono::milliseconds(
      Lowered("destructionWaitMs", static_cast<std::uint64_t>(kDestructionWait.count())));
}

std::u16string TooLargeText(std::uint64_t limit) {
  return (text::WideTextStream()
          << u"The response is larger than " << limit
          << u" bytes, the most that is kept as text. Set a download-to file path to receive it.")
      .str();
}

}  // namespace fetchling::query
