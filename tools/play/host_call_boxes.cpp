/*
 * Looks a message box's caption up in a fixed table and gives the explanation stored beside it, or
 * nothing when no row matches.
 */
#include "play/host_call_boxes.hpp"

namespace fetchling::tools {
namespace {

struct HostCallBox {
  const char* caption;
  const char* meaning;
};

const HostCallBox kHostCallBoxes[] = {
    {"Tavrin - ActionOrCondition() error",
     "the host gave a null text for a text parameter, so the object did not run the action or "
     "condition (a condition is false)"},
    {"Tavrin - Expression() error",
     "the host gave a null text for a text parameter, so the object did not run the expression "
     "(it gives an empty text or 0)"},
};

}  // namespace

std::optional<std::string> HostCallBoxMeaning(const std::string& caption) {
  for (const HostCallBox& box : kHostCallBoxes) {
    // The whole caption must match, case included. The caller gets its own copy of the text.
    if (caption == box.caption) return std::string(box.meaning);
  }
  return std::nullopt;
}

}  // namespace fetchling::tools
