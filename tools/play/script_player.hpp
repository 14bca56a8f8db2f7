// Plays a script as a game: one object (created at the start, and again by "create" steps),
// the script's handlers registered as the game's events, frames at the game's pace, and every
// step and message box told to the log.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <stdexcept>

#include "fusion_host/game_memory.hpp"
#include "fusion_host/instance.hpp"
#include "fusion_host/system.hpp"
#include "play/play_log.hpp"
#include "play/script.hpp"
#include "shared/ace_catalog.hpp"
#include "shared/game_clock.hpp"

namespace fetchling::tools {

// A wait that timed out; the message names the step.
class PlayFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptPlayer {
 public:
  ScriptPlayer(fusion_host::Plugin& plugin, const AceCatalog& catalog, const Script& script,
               PlayLog& log, int framesPerSecond);
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Plays every step, then destroys the object; throws PlayFailure.
  void Play();

 private:
  void Create(const std::vector<unsigned>& properties);
  void Destroy();
  void Frame();
  // Throws PlayFailure for step `index` when a handler has destroyed the object.
  void NeedObject(std::size_t index) const;
  void ShowBoxes();
  std::vector<fusion_host::Param> Params(const std::vector<ScriptParam>& params);
  std::optional<GameValue> Call(const CallStep& call);
  void RunHandler(const Handler& handler);

  void Run(std::size_t index, const CallStep& call);
  void Run(std::size_t index, const FramesStep& frames);
  void Run(std::size_t index, const WaitStep& wait);
  void Run(std::size_t index, const DestroyStep& destroy);
  void Run(std::size_t index, const CreateStep& create);

  fusion_host::Plugin& plugin_;
  const AceCatalog& catalog_;
  const Script& script_;
  PlayLog& log_;
  GameClock clock_;
  fusion_host::MessageBoxCapture boxes_;
  std::size_t boxesShown_ = 0;
  // Blocks handed to the object by address stay for the whole game.
  std::deque<fusion_host::GameMemory> memory_;
  // Times each triggered condition has been raised, and how many of those waits have taken.
  std::map<int, std::uint64_t> raised_;
  std::map<int, std::uint64_t> waited_;
  std::unique_ptr<fusion_host::Instance> object_;
  bool destroyedInHandler_ = false;
};

}  // namespace fetchling::tools
