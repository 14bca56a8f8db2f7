// Header names and tokens compared as HTTP compares them, without case. Internal to the loopback
// server, which keeps its own helpers: it is the tests' witness and shares no code with the
// plug-in.
#pragma once

#include <string>
#include <string_view>

namespace fetchling::testing {

inline std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace fetchling::testing
