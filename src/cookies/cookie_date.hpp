// The dates of a Set-Cookie's Expires attribute, read as browsers read them: tokens in any order,
// a time, a day, a month's name and a year, whatever separates them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fetchling::cookies {

// Seconds since 1970 (UTC) of the date `text`; nothing when it is not one.
std::optional<std::int64_t> ParseCookieDate(std::string_view text);

// Seconds since 1970 of a day of the proleptic Gregorian calendar at midnight (UTC).
std::int64_t DaysToSeconds(int year, int month, int day);

}  // namespace fetchling::cookies
