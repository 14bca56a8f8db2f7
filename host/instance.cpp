/*
 * Drives one plug-in object from creation to destruction and plays the host's part around it.
 * Action, Condition and Expression push their parameters on `calls_` and enter the plug-in's
 * routine. The plug-in calls back through the static entries, which find the instance in the
 * record's host pointer and take parameters from the top of that stack. Only the pause flag and
 * the Rehandle count are guarded by `frameMutex_`, so Rehandle may come from another thread, while
 * the other calls belong on the thread that runs the frames.
 */
#include "fusion_host/instance.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fusion_host {

using fusion::HostWord;
using fusion::RunFunction;
using fusion::RunRecord;

namespace {

// The expression argument the host passes and expects back with each parameter request.
constexpr HostWord kExpressionArgument = 0x5A5A;

// Passes the bit pattern, not the value: 1.0f becomes 0x3F800000. Going through an unsigned
// integer keeps the sign bit from spreading into the upper half of a wider HostWord.
HostWord FloatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<HostWord>(bits);
}

}  // namespace

std::vector<std::uint8_t> MakeEditData(std::size_t size, const std::vector<unsigned>& checked) {
  std::vector<std::uint8_t> block(std::max(size, fusion::kPropertyAreaOffset + 1), 0);
  for (unsigned index : checked) {
    // Index 10 is byte 10 / 8 = 1 of the property area, mask 1 << 2 = 4. The block grows when that
    // byte lies past its end.
    block.resize(std::max(block.size(), fusion::kPropertyAreaOffset + index / 8 + 1), 0);
    block[fusion::kPropertyAreaOffset + index / 8] |= static_cast<std::uint8_t>(1u << (index % 8));
  }
  return block;
}

Instance::Instance(Plugin& plugin)
    : Instance(plugin, MakeEditData(plugin.Infos().editDataSize, {})) {}

// `plugin` must outlive the instance, which keeps references to it and to its infos and calls its
// exports until Destroy.
Instance::Instance(Plugin& plugin, std::vector<std::uint8_t> editData)
    : plugin_(plugin),
      infos_(plugin.Infos()),
      handleRunObject_(plugin.Export<fusion::HandleRunObjectFn>("HandleRunObject")),
      editData_(std::move(editData)),
      header_(std::make_unique<fusion::RunHeader>()) {
  header_->functions[static_cast<int>(RunFunction::Rehandle)] = &RehandleEntry;
  header_->functions[static_cast<int>(RunFunction::GenerateEvent)] = &GenerateEventEntry;
  header_->functions[static_cast<int>(RunFunction::AllocateString)] = &AllocateStringEntry;
  header_->functions[static_cast<int>(RunFunction::FirstExpressionParameter)] =
      &FirstExpressionParameterEntry;
  header_->functions[static_cast<int>(RunFunction::NextExpressionParameter)] =
      &NextExpressionParameterEntry;
  header_->functions[static_cast<int>(RunFunction::NextParameter)] = &NextParameterEntry;

  const std::size_t size =
      plugin_.Export<fusion::GetRunObjectDataSizeFn>("GetRunObjectDataSize")(nullptr, nullptr);
  if (size < sizeof(RunRecord)) throw std::runtime_error("run-time record too small");
  recordBytes_ = std::make_unique<std::uint8_t[]>(size);
  record_ = reinterpret_cast<RunRecord*>(recordBytes_.get());
  // Both pointers must be set before CreateRunObject, since the plug-in reaches the function
  // table, and the table's entries reach this instance, through them.
  record_->hostData.pointer = this;
  record_->runHeader = header_.get();
  // The host hands the object its block with the block's size in its first 4 bytes.
  editData_.resize(std::max(editData_.size(), sizeof(fusion::EditData::hostHeader)), 0);
  fusion::SetEditDataBlockSize(reinterpret_cast<fusion::EditData*>(editData_.data()),
                               static_cast<std::uint32_t>(editData_.size()));
  plugin_.Export<fusion::CreateRunObjectFn>("CreateRunObject")(
      record_, reinterpret_cast<fusion::EditData*>(editData_.data()), nullptr);
  // Set only once CreateRunObject has returned; until then Frame and Destroy do nothing.
  created_ = true;
}

Instance::~Instance() {
  Destroy();
}

void Instance::Destroy() {
  if (!created_) return;
  // Cleared before the call, so that a Destroy made while DestroyRunObject runs returns at once.
  created_ = false;
  plugin_.Export<fusion::DestroyRunObjectFn>("DestroyRunObject")(record_, 0);
}

Instance& Instance::Of(RunRecord* record) {
  return *static_cast<Instance*>(record->hostData.pointer);
}

void Instance::BeginCall(int number, std::vector<Param> params) {
  record_->number = number;
  calls_.push_back(CallState{std::move(params), 0});
  // A nested call clears the list too: after an action that raised an event, it starts at the last
  // nested call.
  requests_.clear();
}

HostWord Instance::TakeParameter(RunFunction function, HostWord kind) {
  // Recorded before the checks, so a request that throws is listed as well.
  requests_.push_back(ParameterRequest{function, kind});
  if (calls_.empty()) throw std::logic_error("parameter asked outside a call");
  CallState& call = calls_.back();
  if (call.next >= call.params.size()) throw std::logic_error("more parameters asked than given");
  const Param& param = call.params[call.next++];
  if (const auto* integer = std::get_if<std::int32_t>(&param)) return *integer;
  if (const auto* number = std::get_if<float>(&param)) {
    // The kind asked for matters only here: 2.5f gives its bits, 0x40200000, for kParamFloat and
    // the truncated integer 2 for any other kind.
    return kind == fusion::kParamFloat ? FloatBits(*number) : static_cast<HostWord>(*number);
  }
  if (const auto* text = std::get_if<std::u16string>(&param)) {
    // The pointer is good until the call is popped. A nested call may make `calls_` grow, but that
    // moves the parameter vectors without moving their elements.
    return reinterpret_cast<HostWord>(text->c_str());
  }
  return 0;  // NullText: the host could not supply the text
}

void Instance::Action(int number, std::vector<Param> params) {
  if (number < 0 || number >= infos_.numActions) throw std::out_of_range("no such action");
  BeginCall(number, std::move(params));
  infos_.actions[number](record_, 0, 0);
  calls_.pop_back();
}

bool Instance::Condition(int number, std::vector<Param> params) {
  if (number < 0 || number >= infos_.numConditions) throw std::out_of_range("no such condition");
  BeginCall(number, std::move(params));
  const HostWord result = infos_.conditions[number](record_, 0, 0);
  // Uncovers the outer call, if there is one, with its parameters and position as they were.
  calls_.pop_back();
  return result != 0;
}

ExpressionResult Instance::Expression(int number, std::vector<Param> params) {
  if (number < 0 || number >= infos_.numExpressions) throw std::out_of_range("no such expression");
  BeginCall(number, std::move(params));
  // Flags left by an earlier expression would otherwise give this answer the wrong kind.
  record_->resultFlags = 0;
  const HostWord result = infos_.expressions[number](record_, kExpressionArgument);
  calls_.pop_back();

  ExpressionResult answer;
  answer.resultFlags = record_->resultFlags;
  answer.integer = static_cast<std::int32_t>(result);
  const auto bits = static_cast<std::uint32_t>(result);
  // The same 32 bits are offered both ways: 0x3F800000 reads as 1.0 here and as 1065353216 in
  // `integer`.
  std::memcpy(&answer.number, &bits, sizeof bits);
  // Uses the full-width result as the pointer and copies the text, so the answer does not depend
  // on the plug-in's buffer.
  if (answer.IsText() && result != 0) answer.text = reinterpret_cast<const char16_t*>(result);
  return answer;
}

void Instance::OnEvent(int number, std::vector<Param> params, Handler handler) {
  handlers_.push_back(EventHandler{number, std::move(params), std::move(handler)});
}

void Instance::Frame() {
  std::uint64_t seen;
  {
    std::lock_guard<std::mutex> guard(frameMutex_);
    if (paused_ || !created_) return;
    // With `seen` at 4, a Rehandle during the call makes the count 5, and a result of 1 then does
    // not pause the object.
    seen = rehandleCount_;
  }
  // Called without the lock: Rehandle takes the same mutex and would deadlock if the plug-in
  // called it from here.
  const int result = handleRunObject_(record_);
  if (result == 1) {
    std::lock_guard<std::mutex> guard(frameMutex_);
    // A Rehandle that came while HandleRunObject ran is not lost.
    if (rehandleCount_ == seen) paused_ = true;
  }
}

bool Instance::Paused() const {
  std::lock_guard<std::mutex> guard(frameMutex_);
  return paused_;
}

std::uint64_t Instance::Rehandles() const {
  std::lock_guard<std::mutex> guard(frameMutex_);
  return rehandleCount_;
}

bool Instance::WaitForRehandles(std::uint64_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(frameMutex_);
  // `count` is a running total, so calls made before the wait count too. To wait for one more,
  // read Rehandles() before triggering it and pass that plus one.
  return rehandled_.wait_for(guard, timeout, [&] { return rehandleCount_ >= count; });
}

bool Instance::RunFramesUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Tested before the deadline, so a condition that already holds gives true even with a zero
  // timeout, and no frame runs.
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    {
      // The game's events run every frame, also while the object waits for Rehandle: the next
      // frame comes at the latest one frame period from now.
      std::unique_lock<std::mutex> guard(frameMutex_);
      // Returns at once when the object is not paused. With a 16 ms period and 5 ms left to the
      // deadline, it waits 5 ms at most.
      rehandled_.wait_until(guard, std::min(deadline, now + framePeriod_),
                            [this] { return !paused_; });
    }
    // The lock is released by now, as Frame takes it itself. If the object is still paused, this
    // does nothing and only `done` is tested again.
    Frame();
  }
  return true;
}

void Instance::Rehandle() {
  {
    std::lock_guard<std::mutex> guard(frameMutex_);
    ++rehandleCount_;
    paused_ = false;
  }
  // Wakes all, because RunFramesUntil and WaitForRehandles wait on the same variable for different
  // conditions.
  rehandled_.notify_all();
}

HostWord FUSION_CALL Instance::RehandleEntry(RunRecord* record, HostWord, HostWord) {
  Of(record).Rehandle();
  return 0;
}

HostWord FUSION_CALL Instance::GenerateEventEntry(RunRecord* record, HostWord condition, HostWord) {
  Instance& self = Of(record);
  // The host evaluates each of the game's events on this condition through the plug-in's own
  // condition routine, with the event's parameters, and runs the event when it holds.
  const int savedNumber = record->number;
  // Goes by index and reads the size anew each round, because a handler may add events with
  // OnEvent.
  for (std::size_t i = 0; i < self.handlers_.size(); ++i) {
    // A copy, since an OnEvent inside the handler may reallocate `handlers_` while the handler is
    // still running.
    const EventHandler handler = self.handlers_[i];
    // A handler may destroy the object; the host evaluates nothing more of it.
    if (!self.created_) break;
    if (handler.number != condition) continue;
    if (self.Condition(handler.number, handler.params)) handler.handler(self);
  }
  // Condition overwrote the number, which the routine that raised the event may still read.
  record->number = savedNumber;
  return 0;
}

HostWord FUSION_CALL Instance::AllocateStringEntry(RunRecord* record, HostWord, HostWord bytes) {
  Instance& self = Of(record);
  if (self.refuseStrings_ || bytes <= 0) return 0;
  // Zero-filled, and kept until the instance goes, so the plug-in never has to free it.
  self.strings_.push_back(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(bytes)));
  return reinterpret_cast<HostWord>(self.strings_.back().get());
}

HostWord FUSION_CALL Instance::FirstExpressionParameterEntry(RunRecord* record, HostWord kind,
                                                             HostWord argument) {
  // The plug-in must hand on the very argument Expression gave it.
  if (argument != kExpressionArgument) throw std::logic_error("wrong expression argument");
  return Of(record).TakeParameter(RunFunction::FirstExpressionParameter, kind);
}

HostWord FUSION_CALL Instance::NextExpressionParameterEntry(RunRecord* record, HostWord kind,
                                                            HostWord argument) {
  if (argument != kExpressionArgument) throw std::logic_error("wrong expression argument");
  return Of(record).TakeParameter(RunFunction::NextExpressionParameter, kind);
}

HostWord FUSION_CALL Instance::NextParameterEntry(RunRecord* record, HostWord kind, HostWord) {
  return Of(record).TakeParameter(RunFunction::NextParameter, kind);
}

}  // namespace fusion_host
