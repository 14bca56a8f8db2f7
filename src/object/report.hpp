// Reporting an error to the game from outside the object, without its whole definition.
#pragma once

#include <string_view>

namespace fetchling::object {

class RunObject;

// RunObject::ReportError: queues an error event for the game.
void Report(RunObject& object, std::u16string_view text, std::u16string_view action);

}  // namespace fetchling::object
