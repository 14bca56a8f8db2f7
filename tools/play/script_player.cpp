/*
 * Drives one plugin object through a script: each step goes to the Run overload for its type, and
 * game time moves only in Frame, which frames and wait steps call in a loop. Events come back
 * through callbacks that Create registers; they count raises for the waits and run the script's
 * handlers. A handler can destroy the object in the middle of a frame, so object_ may be empty
 * when a later step starts, and steps that need it check first.
 */
#include "play/script_player.hpp"

#include <chrono>
#include <variant>

#include "text/utf.hpp"

namespace fetchling::tools {

ScriptPlayer::ScriptPlayer(fusion_host::Plugin& plugin, const AceCatalog& catalog,
                           const Script& script, PlayLog& log, int framesPerSecond)
    : plugin_(plugin), catalog_(catalog), script_(script), log_(log), clock_(framesPerSecond) {}

// Members are destroyed in reverse order of declaration, so object_ goes before the memory_ blocks
// whose addresses it was given.
ScriptPlayer::~ScriptPlayer() = default;

void ScriptPlayer::Play() {
  log_.Title(script_.title);
  Create(script_.properties);
  for (std::size_t i = 0; i < script_.steps.size(); ++i) {
    // Overload resolution picks the Run for the step's type, so a new alternative in Step does not
    // compile until it has a Run of its own.
    std::visit([this, i](const auto& step) { Run(i, step); }, script_.steps[i]);
    ShowBoxes();
  }
  // The object is already gone when the script's last destroy step or a handler removed it.
  if (object_) Destroy();
  log_.Done(clock_.Frames());
}

// Expects that no object exists. The raise counts are not reset here, so a raise from an earlier
// object that no wait has taken still satisfies a wait after a create step.
void ScriptPlayer::Create(const std::vector<unsigned>& properties) {
  object_ = std::make_unique<fusion_host::Instance>(
      plugin_, fusion_host::MakeEditData(plugin_.Infos().editDataSize, properties));
  // Waits count the raises of every triggered condition, first, so that a raise counts also
  // when the game's handler destroys the object; a parameter left empty or 0 lets the
  // object's conditions hold for any query.
  for (const AceEntry& condition : catalog_.Entries(AceKind::Condition)) {
    if (!IsTriggered(condition)) continue;
    std::vector<fusion_host::Param> blank;
    for (const AceParam& param : condition.params) {
      blank.push_back(param.kind == ParamKind::Text ? fusion_host::Param(std::u16string())
                                                    : fusion_host::Param(std::int32_t{0}));
    }
    const int number = condition.number;
    object_->OnEvent(number, std::move(blank),
                     [this, number](fusion_host::Instance&) { ++raised_[number]; });
  }
  for (const Handler& handler : script_.handlers) {
    // The callback keeps a reference to the handler inside script_, so the Script must outlive the
    // player and its handlers must not change while it plays.
    object_->OnEvent(handler.condition, Params(handler.params),
                     [this, &handler](fusion_host::Instance&) { RunHandler(handler); });
  }
}

void ScriptPlayer::Destroy() {
  object_->Destroy();
  object_.reset();
}

// The clock advances even without an object, which lets a frames step pass time between a destroy
// and a create.
void ScriptPlayer::Frame() {
  clock_.NextFrame();
  if (object_) object_->Frame();
  // The host lets go of an object destroyed by its own event once the frame is over.
  if (destroyedInHandler_) {
    object_.reset();
    destroyedInHandler_ = false;
  }
  ShowBoxes();
}

// The reader refuses steps that follow the script's own destroy step, but when a handler will
// destroy the object is known only while playing.
void ScriptPlayer::NeedObject(std::size_t index) const {
  if (!object_) {
    throw PlayFailure("step " + std::to_string(index) +
                      ": there is no object: a handler destroyed it");
  }
}

// boxesShown_ counts the boxes already logged: with 2 logged and 3 captured, only the box at index
// 2 is told.
void ScriptPlayer::ShowBoxes() {
  const std::vector<fusion_host::MessageBoxText> boxes = boxes_.Boxes();
  for (; boxesShown_ < boxes.size(); ++boxesShown_) log_.Box(clock_.Frames(), boxes[boxesShown_]);
}

std::vector<fusion_host::Param> ScriptPlayer::Params(const std::vector<ScriptParam>& params) {
  std::vector<fusion_host::Param> values;
  for (const ScriptParam& param : params) {
    if (const auto* integer = std::get_if<std::int32_t>(&param)) {
      values.emplace_back(*integer);
    } else if (const auto* number = std::get_if<float>(&param)) {
      values.emplace_back(*number);
    } else if (const auto* text = std::get_if<std::string>(&param)) {
      values.emplace_back(text::Utf8ToUtf16(*text));
    } else if (const auto* memory = std::get_if<MemoryText>(&param)) {
      // A deque does not move its existing elements when it grows at the end, so blocks handed out
      // earlier stay where they are.
      values.emplace_back(memory_.emplace_back(memory->bytes).Address());
    } else {
      values.emplace_back(fusion_host::NullText{});
    }
  }
  return values;
}

std::optional<GameValue> ScriptPlayer::Call(const CallStep& call) {
  std::vector<fusion_host::Param> params = Params(call.params);
  switch (call.kind) {
    case AceKind::Action:
      object_->Action(call.number, std::move(params));
      return std::nullopt;
    case AceKind::Condition:
      return GameValue(object_->Condition(call.number, std::move(params)));
    case AceKind::Expression:
      return ValueOf(object_->Expression(call.number, std::move(params)));
  }
  return std::nullopt;
}

void ScriptPlayer::RunHandler(const Handler& handler) {
  StepResults results;
  for (const CallStep& step : handler.steps) results.push_back(Call(step));
  if (handler.destroys) {
    // Only marked here, because the object is still inside its own event callback; Frame releases
    // it after object_->Frame() has returned.
    object_->Destroy();
    destroyedInHandler_ = true;
  }
  log_.Handled(clock_.Frames(), handler, results);
}

void ScriptPlayer::Run(std::size_t index, const CallStep& call) {
  NeedObject(index);
  const std::optional<GameValue> result = Call(call);
  log_.Called(index, clock_.Frames(), call, result);
}

void ScriptPlayer::Run(std::size_t index, const FramesStep& frames) {
  for (std::uint64_t i = 0; i < frames.count; ++i) Frame();
  log_.Ran(index, clock_.Frames(), frames);
}

// Does not ask for an object: a raise counted before a handler destroyed it can still satisfy the
// wait. With 2 raises and 1 taken it passes without running a frame; with 1 and 1 it runs frames
// until the next raise. A timeout of 0 therefore passes only on a raise already counted.
void ScriptPlayer::Run(std::size_t index, const WaitStep& wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait.timeout;
  const std::u16string prefix = text::Utf8ToUtf16(wait.progressPrefix.value_or(""));
  // Each wait takes one raise that no earlier wait for the condition has taken.
  while (raised_[wait.condition] <= waited_[wait.condition]) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw PlayFailure("step " + std::to_string(index) + ": condition " +
                        std::to_string(wait.condition) + " was not raised within " +
                        std::to_string(wait.timeout.count()) + " ms");
    }
    Frame();
    // The frame just run may have ended with the object released, so it is checked again before
    // its progress is read.
    if (!wait.progressPrefix || !object_) continue;
    if (const std::optional<Progress> progress = ReadProgress(*object_, prefix)) {
      log_.Progressed(clock_.Frames(), *wait.progressPrefix, *progress);
    }
  }
  ++waited_[wait.condition];
  log_.Ran(index, clock_.Frames(), wait);
}

void ScriptPlayer::Run(std::size_t index, const DestroyStep& destroy) {
  NeedObject(index);
  Destroy();
  log_.Ran(index, clock_.Frames(), destroy);
}

void ScriptPlayer::Run(std::size_t index, const CreateStep& create) {
  // One object at a time: a new one replaces the old.
  if (object_) Destroy();
  Create(create.properties);
  log_.Ran(index, clock_.Frames(), create);
}

}  // namespace fetchling::tools
