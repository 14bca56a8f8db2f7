#include "json/json_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "text/ascii_case.hpp"

namespace fetchling::json {
namespace {

bool IsNumberCharacter(char c) {
  return text::IsAsciiDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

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

std::string TakeNumbers(std::string& utf8) {
  std::string numbers;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '"') {
      // Strings are passed over; outside them only a number holds a digit or '-'.
      for (++i; utf8[i] != '"'; ++i) {
        if (utf8[i] == '\\') ++i;
      }
    } else if (utf8[i] == '-' || text::IsAsciiDigit(utf8[i])) {
      const std::size_t start = i;
      while (i < utf8.size() && IsNumberCharacter(utf8[i])) ++i;
      numbers.append(utf8, start, i - start).push_back(' ');
      utf8[start] = '0';
      std::fill(utf8.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                utf8.begin() + static_cast<std::ptrdiff_t>(i), ' ');
      --i;
    }
  }
  return numbers;
}

double NumberValueOf(std::string_view written) {
  double value = 0;
  if (std::from_chars(written.data(), written.data() + written.size(), value).ec == std::errc()) {
    return value;
  }
  const double size = DecimalMagnitude(written) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return written.front() == '-' ? -size : size;
}

}  // namespace fetchling::json
