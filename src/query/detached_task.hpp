// Tasks that nobody waits for. An exception left unobserved in a task ends the whole process, so
// every task that is started and let go passes through here.
#pragma once

#include <pplx/pplxtasks.h>

namespace fetchling::query {

// Observes the task's outcome when it ends; its failure does not matter to the caller.
template <typename T>
void Detach(pplx::task<T> task) {
  // Most closings are over at once: observed here, they leave nothing behind on the task pool.
  if (task.is_done()) {
    try {
      task.get();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the caller let go of this task on purpose.
    }
    return;
  }
  task.then([](pplx::task<T> finished) {
    try {
      finished.get();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the caller let go of this task on purpose.
    }
  });
}

}  // namespace fetchling::query
