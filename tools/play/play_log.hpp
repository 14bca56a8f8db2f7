// What `fetchling play` tells of a game while it plays: one JSON object a line (--json, for
// programs), or a readable frame-by-frame log (for people).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fusion_host/system.hpp"
#include "play/script.hpp"
#include "shared/ace_catalog.hpp"
#include "shared/game_value.hpp"
#include "shared/progress_bar.hpp"

namespace fetchling::tools {

// What each step of a handler gave: nothing for an action.
using StepResults = std::vector<std::optional<GameValue>>;

class PlayLog {
 public:
  virtual ~PlayLog() = default;

  virtual void Title(const std::string& title) = 0;
  // A step of the script's list has run; `result` for a condition or an expression.
  virtual void Called(std::size_t step, std::uint64_t frame, const CallStep& call,
                      const std::optional<GameValue>& result) = 0;
  // A frames, wait, create or destroy step has run.
  virtual void Ran(std::size_t step, std::uint64_t frame, const Step& done) = 0;
  // A raised condition held for `handler`, which then ran its steps.
  virtual void Handled(std::uint64_t frame, const Handler& handler, const StepResults& results) = 0;
  virtual void Progressed(std::uint64_t frame, const std::string& prefix,
                          const Progress& progress) = 0;
  virtual void Box(std::uint64_t frame, const fusion_host::MessageBoxText& box) = 0;
  virtual void Done(std::uint64_t frames) = 0;
};

std::unique_ptr<PlayLog> MakeJsonLog(std::ostream& out);
std::unique_ptr<PlayLog> MakeReadableLog(std::ostream& out, const AceCatalog& catalog);

}  // namespace fetchling::tools
