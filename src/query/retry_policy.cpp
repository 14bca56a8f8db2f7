/*
 * Decides about retries from the arguments alone: the current time and the jitter are passed in,
 * so the same input gives the same answer. A Retry-After value is tried as seconds first, then as
 * a date, which is turned into seconds since 1970 and compared with the given time. Text that fits
 * neither form gives nothing, which callers can tell from a wait of zero.
 */
#include "query/retry_policy.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::query {
namespace {

using std::chrono::milliseconds;

constexpr std::array<std::string_view, 6> kSafeMethods = {"GET",   "HEAD", "OPTIONS",
                                                          "TRACE", "PUT",  "DELETE"};

// `text` as a whole number made of digits only; nothing for anything else.
std::optional<std::int64_t> Digits(std::string_view text) {
  // Twelve digits at most keep the later multiplication by 1000 far inside 64 bits.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use without failing, so "12x" is caught only
  // by the end pointer.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // March counts as month 0. For 6 November the month is 8, so (153 * 8 + 2) / 5 = 245 days
  // precede it, and the day of the year is 250.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era is 400 years, or 146097 days. 1970-01-01 gives era 4 and day 135080, together 719468,
  // so the result is 0.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// An IMF-fixdate, the HTTP date every server sends: "Sun, 06 Nov 1994 08:49:37 GMT". Seconds
// since 1970; nothing when it is not one.
std::optional<std::int64_t> ReadHttpDate(std::string_view text) {
  constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // "Www, DD Mmm YYYY HH:MM:SS GMT"
  if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' ||
      text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
    return std::nullopt;
  }
  const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(8, 3));
  const auto day = Digits(text.substr(5, 2));
  const auto year = Digits(text.substr(12, 4));
  const auto hour = Digits(text.substr(17, 2));
  const auto minute = Digits(text.substr(20, 2));
  const auto second = Digits(text.substr(23, 2));
  // Second 60 is let through for a leap second and counts as the start of the next minute.
  if (month == kMonths.end() || !day || !year || !hour || !minute || !second || *day < 1 ||
      *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  const auto monthNumber = static_cast<unsigned>(month - kMonths.begin() + 1);
  const std::int64_t days = DaysFromCivil(*year, monthNumber, static_cast<unsigned>(*day));
  return ((days * 24 + *hour) * 60 + *minute) * 60 + *second;
}

}  // namespace

bool IsSafeToRepeat(std::u16string_view method) {
  const std::string upper = text::UpperAscii(text::Utf16ToUtf8(method));
  return std::find(kSafeMethods.begin(), kSafeMethods.end(), upper) != kSafeMethods.end();
}

bool IsRetryableStatus(std::uint16_t status) {
  return status == 429 || status == 502 || status == 503 || status == 504;
}

milliseconds BackoffWait(std::int32_t retry, milliseconds firstWait, double jitter) {
  milliseconds wait = std::min(firstWait, kLongestBackoff);
  // Stopping at the cap keeps a high retry number from overflowing the wait. A first wait of 1000
  // ms gives 4000 ms for retry 3.
  for (std::int32_t doubled = 1; doubled < retry && wait < kLongestBackoff; ++doubled) {
    wait = std::min(wait * 2, kLongestBackoff);
  }
  jitter = std::clamp(jitter, 0.0, 1.0);
  const auto half = wait.count() / 2;
  // The upper part is the wait less its half, so an odd wait can still reach its whole: 5 gives 2
  // to 5.
  return milliseconds(half +
                      static_cast<std::int64_t>(static_cast<double>(wait.count() - half) * jitter));
}

std::optional<milliseconds> ReadRetryAfter(std::string_view value,
                                           std::chrono::system_clock::time_point now) {
  // Blanks around the value are the header's, not the value's.
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // The wait is returned as asked, even above kLongestRetryAfter.
  if (const std::optional<std::int64_t> seconds = Digits(value)) {
    return milliseconds(*seconds * 1000);
  }
  const std::optional<std::int64_t> date = ReadHttpDate(value);
  if (!date) return std::nullopt;
  const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(*date));
  if (at <= now) return milliseconds(0);
  // Rounded up, so that the wait does not end just before the date.
  return std::chrono::ceil<milliseconds>(at - now);
}

}  // namespace fetchling::query
