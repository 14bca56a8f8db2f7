// No exception reaches the host from an editor entry point: only memory can run out in them, and
// the host is then given the entry point's neutral answer.
#pragma once

#include <exception>
#include <utility>

namespace fetchling::editor {

template <typename Result, typename Work>
Result Guarded(Result fallback, Work&& work) noexcept {
  try {
    return std::forward<Work>(work)();
  } catch (const std::exception&) {
    return fallback;
  }
}

template <typename Work>
void Guarded(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (const std::exception&) {
  }
}

}  // namespace fetchling::editor
