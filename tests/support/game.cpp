/*
 * Turns what an instance reports into values that tests can compare: the error event's handler
 * reads both texts while the event runs and appends them to the caller's list.
 */
#include "support/game.hpp"

#include <stdexcept>

#include "support/own_plugin.hpp"

namespace fetchling_test {

void PrintTo(const ErrorEvent& event, std::ostream* out) {
  // The texts are ASCII in every test that prints them.
  *out << "{" << std::string(event.text.begin(), event.text.end()) << " | "
       << std::string(event.action.begin(), event.action.end()) << "}";
}

void RecordErrors(fusion_host::Instance& instance, std::vector<ErrorEvent>& events) {
  // The handler keeps a reference to the list, so the list must outlive the last event the
  // instance raises.
  instance.OnEvent(kOnErrorOccurred, {}, [&events](fusion_host::Instance& self) {
    events.push_back(
        ErrorEvent{TextOf(self.Expression(kErrorText)), TextOf(self.Expression(kErrorAction))});
  });
}

void RunUntilIdle(fusion_host::Instance& instance) {
  if (!instance.RunFramesUntil([&] { return instance.Paused(); }, std::chrono::seconds(20))) {
    throw std::runtime_error("the object kept handing over events");
  }
}

std::u16string TextOf(const fusion_host::ExpressionResult& result) {
  if (!result.IsText()) throw std::logic_error("not a text result");
  // A null text throws, so it cannot pass for an empty one.
  if (!result.text) throw std::logic_error("a null text result");
  return *result.text;
}

}  // namespace fetchling_test
