// The one guard of every entry point: no exception reaches the host. Only memory can run out
// in the work behind them, and the host is then given the entry point's neutral answer.
#pragma once

#include <exception>
#include <utility>

namespace fetchling::plugin {

// `work()`, or `onFailure()` when it throws; for a neutral answer that costs something to make.
template <typename Work, typename OnFailure>
auto GuardedElse(Work&& work, OnFailure&& onFailure) noexcept {
  try {
    return std::forward<Work>(work)();
  } catch (const std::exception&) {
    return std::forward<OnFailure>(onFailure)();
  }
}

template <typename Result, typename Work>
Result Guarded(Result fallback, Work&& work) noexcept {
  return GuardedElse([&]() -> Result { return std::forward<Work>(work)(); },
                     [&]() -> Result { return fallback; });
}

template <typename Work>
void Guarded(Work&& work) noexcept {
  GuardedElse(std::forward<Work>(work), [] {});
}

}  // namespace fetchling::plugin
