// A game's view of one instance: it records "On error occurred" with the two texts it reads.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fusion_host/instance.hpp"

namespace fetchling_test {

struct ErrorEvent {
  std::u16string text;
  std::u16string action;
  bool operator==(const ErrorEvent& other) const {
    return text == other.text && action == other.action;
  }
};

// Shown in test failures.
void PrintTo(const ErrorEvent& event, std::ostream* out);

// Registers the game's "On error occurred" event on `instance`; the events land in `events`.
void RecordErrors(fusion_host::Instance& instance, std::vector<ErrorEvent>& events);

// Runs frames until the object has nothing left to hand over.
void RunUntilIdle(fusion_host::Instance& instance);

// The text of a text expression.
std::u16string TextOf(const fusion_host::ExpressionResult& result);

}  // namespace fetchling_test
