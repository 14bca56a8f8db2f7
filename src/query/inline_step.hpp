// A chain's step that runs on the thread that ends the step before it, instead of being handed to
// another of the task pool's threads: pplx posts every continuation, even one of a task that has
// ended, and each hand-off wakes a sleeping thread, which costs more than a short step. Only for
// steps that never wait and whose task ends on a pool thread: one that a cancel on the host's
// thread ends would run the rest of the chain inside the game's action.
#pragma once

#include <pplx/pplxtasks.h>

#include <utility>

namespace fetchling::query {

// `task.then(step)`, run inline. pplx's own continuations of this kind pass the antecedent's
// cancellation token on as `then` does (a null token state). On Windows the library's tasks end
// on WinHTTP's own callback threads, which must not be kept: there every step is posted.
template <typename T, typename Step>
auto ThenInline(const pplx::task<T>& task, Step&& step) {
#if defined(_WIN32)
  return task.then(std::forward<Step>(step));
#else
  return task._Then(std::forward<Step>(step), nullptr);
#endif
}

}  // namespace fetchling::query
