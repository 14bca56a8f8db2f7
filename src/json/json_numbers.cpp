#include "json/json_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "text/ascii_case.hpp"

namespace fetchling::json {
namespace {

// Where a number out of a double's range lies: the power of ten of its first significant digit,
// roughly; above 0 it is too large, below too small.
long long DecimalMagnitude(std::string_view written) {
  std::size_t at = written.front() == '-' ? 1 : 0;
  const std::size_t integerStart = at;
  while (at < written.size() && text::IsAsciiDigit(written[at])) ++at;
  long long magnitude = static_cast<long long>(at - integerStart);
  if (written[integerStart] == '0') {
    magnitude = 0;
    if (at < written.size() && written[at] == '.') {
      ++at;
      while (at < written.size() && written[at] == '0') {
        --magnitude;
        ++at;
      }
    }
  }
  const std::size_t exponent = written.find_first_of("eE");
  if (exponent == std::string_view::npos) return magnitude;
  long long power = 0;
  const bool negative = written[exponent + 1] == '-';
  for (std::size_t i = exponent + 1; i < written.size(); ++i) {
    if (text::IsAsciiDigit(written[i]))
      power = std::min(power * 10 + (written[i] - '0'), 1000000000LL);
  }
  return magnitude + (negative ? -power : power);
}

}  // namespace

double NumberValueOf(std::u16string_view text) {
  // A number's characters are ASCII.
  const std::string narrow(text.begin(), text.end());
  const std::string_view written = narrow;
  double value = 0;
  if (std::from_chars(written.data(), written.data() + written.size(), value).ec == std::errc()) {
    return value;
  }
  const double size = DecimalMagnitude(written) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return written.front() == '-' ? -size : size;
}

}  // namespace fetchling::json
