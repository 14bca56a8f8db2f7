#include "shared/game_clock.hpp"

#include <thread>

namespace fetchling::tools {

GameClock::GameClock(int framesPerSecond)
    : period_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / framesPerSecond))),
      due_(std::chrono::steady_clock::now()) {}

void GameClock::NextFrame() {
  std::this_thread::sleep_until(due_);
  const auto now = std::chrono::steady_clock::now();
  // A frame that ran long is not made up for with a burst of frames: the pace starts again.
  due_ = now - due_ > period_ ? now + period_ : due_ + period_;
  ++frames_;
}

Option FpsOption(int& framesPerSecond) {
  return Option{"--fps", true, [&framesPerSecond](const std::string& value) {
                  framesPerSecond = static_cast<int>(ParseInteger(value, "--fps", 1, 100000));
                }};
}

}  // namespace fetchling::tools
