// The pace of a game's frames: a steady number a second (60 by default, as the runtime runs
// them), each frame starting one period after the one before, whatever the frame itself took.
#pragma once

#include <chrono>
#include <cstdint>

#include "shared/command_line.hpp"

namespace fetchling::tools {

constexpr int kGameFramesPerSecond = 60;

class GameClock {
 public:
  explicit GameClock(int framesPerSecond = kGameFramesPerSecond);

  // Returns when the next frame is due (at once for the first) and counts it.
  void NextFrame();
  // Frames begun so far.
  std::uint64_t Frames() const { return frames_; }

 private:
  std::chrono::steady_clock::duration period_;
  std::chrono::steady_clock::time_point due_;
  std::uint64_t frames_ = 0;
};

// "--fps N": tests run frames faster than a game would.
Option FpsOption(int& framesPerSecond);

}  // namespace fetchling::tools
