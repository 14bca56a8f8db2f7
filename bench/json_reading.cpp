/*
 * Times the first reading of a path and then a run of repeats, with the process's memory sampled
 * from /proc around the first. The order matters: the resident size is noted and the peak reset
 * before that reading, and both are sampled again before the repeats. An earlier reading of the
 * same response would leave no parse to measure.
 */
#include "json_reading.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "fetchling/object_numbers.hpp"
#include "text/utf.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The process's resident memory now, and the most it has had since the last ResetPeak, in KiB.
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon keeps a field from matching a longer name; stol skips the padding and stops at the
    // unit, so "VmRSS:   5120 kB" gives 5120.
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

// From here on the peak counts only what comes after (Linux 4.0 and later).
void ResetPeak() {
  // Writing 5 sets VmHWM back to the current resident size.
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

void PrintJsonReadings(fusion_host::Instance& object, const std::u16string& path) {
  using fetchling::object_numbers::kJsonText;
  using fetchling::object_numbers::kResponseBodyByteCount;
  const long bytes = object.Expression(kResponseBodyByteCount).integer;
  const long before = StatusKiB("VmRSS");
  ResetPeak();
  const auto start = Clock::now();
  const std::u16string value = object.Expression(kJsonText, {path}).text.value_or(u"");
  const double first = std::chrono::duration<double>(Clock::now() - start).count();
  const long peak = StatusKiB("VmHWM");
  const long kept = StatusKiB("VmRSS") - before;

  constexpr int kLater = 1000;
  const auto laterStart = Clock::now();
  for (int i = 0; i < kLater; ++i) object.Expression(kJsonText, {path});
  const double later =
      std::chrono::duration<double, std::micro>(Clock::now() - laterStart).count() / kLater;
  // KiB become bytes first: 2048 KiB kept for a 1,048,576-byte response gives 2.00. An empty
  // response would divide by zero.
  const double perByte = bytes == 0 ? 0.0 : kept * 1024.0 / double(bytes);
  std::printf(
      "\"%s\": first reading %.4f s, later reading %.2f us; the parsed form keeps %ld KiB "
      "(%.2f bytes per byte of the response), peak while reading %ld KiB above the %ld KiB "
      "before it\n",
      fetchling::text::Utf16ToUtf8(value).c_str(), first, later, kept, perByte, peak - before,
      before);
}
