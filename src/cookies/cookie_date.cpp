/*
 * Turns a cookie's expiry text into seconds since 1970 by cutting it at delimiters and offering
 * each token to the time, day, month and year readers in turn. A part, once found, is kept, and
 * tokens that fit nothing, such as "GMT", are skipped. Only when all four are present are the
 * ranges checked and the calendar day converted to seconds.
 */
#include "cookies/cookie_date.hpp"

#include <array>
#include <cctype>
#include <string>

#include "text/ascii_case.hpp"

namespace fetchling::cookies {
namespace {

// The colon (0x3A) is left out so that a time stays one token; the hyphen is in, so "06-Nov-94"
// gives three.
bool IsDelimiter(unsigned char c) {
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// Reads `min` to `max` digits at `at`, moving past them; nothing when there are fewer or more.
std::optional<int> Digits(std::string_view token, std::size_t& at, std::size_t min,
                          std::size_t max) {
  std::size_t count = 0;
  int value = 0;
  while (at < token.size() && text::IsAsciiDigit(token[at])) {
    // One digit too many fails the whole read instead of stopping at `max`: "2030" is no day of
    // two digits and stays available as a year.
    if (++count > max) return std::nullopt;
    value = value * 10 + (token[at++] - '0');
  }
  if (count < min) return std::nullopt;
  return value;
}

// A number of `min` to `max` digits, after which anything but a digit may follow.
std::optional<int> LeadingNumber(std::string_view token, std::size_t min, std::size_t max) {
  std::size_t at = 0;
  return Digits(token, at, min, max);
}

struct Time {
  int hour, minute, second;
};

// Text after the seconds is ignored, so "08:49:37Z" reads as 08:49:37, while "08:49" fails for
// want of a second colon.
std::optional<Time> ParseTime(std::string_view token) {
  std::size_t at = 0;
  Time time{};
  int* const parts[] = {&time.hour, &time.minute, &time.second};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<int> part = Digits(token, at, 1, 2);
    if (!part) return std::nullopt;
    *parts[i] = *part;
    if (i < 2) {
      if (at >= token.size() || token[at] != ':') return std::nullopt;
      ++at;
    }
  }
  return time;
}

// Only the first three letters count, in either case: "November" gives 11.
std::optional<int> ParseMonth(std::string_view token) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  if (token.size() < 3) return std::nullopt;
  std::string start;
  for (std::size_t i = 0; i < 3; ++i) {
    start += static_cast<char>(std::tolower(static_cast<unsigned char>(token[i])));
  }
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (start == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::int64_t DaysToSeconds(int year, int month, int day) {
  // Days from civil (Howard Hinnant's algorithm).
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  // Rounds down for negative years too: -1 gives era -1 and year 399 of it, where plain division
  // would give era 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  // Years are counted from March, which puts the leap day last. For 1970-01-01, y is 1969, era 4,
  // yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 4 * 146097 + 135080 - 719468 is 0.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return (era * 146097 + dayOfEra - 719468) * 86400;
}

std::optional<std::int64_t> ParseCookieDate(std::string_view text) {
  std::optional<Time> time;
  std::optional<int> day, month, year;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsDelimiter(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t start = at;
    while (at < text.size() && !IsDelimiter(static_cast<unsigned char>(text[at]))) ++at;
    const std::string_view token = text.substr(start, at - start);
    // Delimiters at the end of the text leave an empty last token.
    if (token.empty()) continue;
    // The first token of each kind counts; a token is tried as each kind in this order.
    if (!time && (time = ParseTime(token))) continue;
    // Must come after the time, as "08:49:37" would otherwise pass for day 8. In "06 Nov 94" the
    // day takes 06, which leaves 94 for the year.
    if (!day && (day = LeadingNumber(token, 1, 2))) continue;
    if (!month && (month = ParseMonth(token))) continue;
    if (!year) year = LeadingNumber(token, 2, 4);
  }
  if (!time || !day || !month || !year) return std::nullopt;
  int fullYear = *year;
  // Short years are widened: 94 becomes 1994 and 69 becomes 2069. Three-digit years stay as they
  // are and fail the 1601 bound below.
  if (fullYear >= 70 && fullYear <= 99) fullYear += 1900;
  if (fullYear >= 0 && fullYear <= 69) fullYear += 2000;
  // The month is already 1 to 12 here, as DaysInMonth needs for its table index. 29 February
  // passes in 2024 but not in 2023, and a leap second (60) is refused.
  if (fullYear < 1601 || *day < 1 || *day > DaysInMonth(fullYear, *month) || time->hour > 23 ||
      time->minute > 59 || time->second > 59) {
    return std::nullopt;
  }
  return DaysToSeconds(fullYear, *month, *day) + time->hour * 3600 + time->minute * 60 +
         time->second;
}

}  // namespace fetchling::cookies
