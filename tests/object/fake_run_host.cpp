/*
 * Surrounds one RunObject with just enough of the runtime for a test to play the game loop. The
 * constructor fills an edit data block and a function table, and the static callbacks in that
 * table get back to their host through the pointer kept in the run record. Conditions and string
 * buffers are handled on the thread that calls Handle, without a lock. Rehandle calls can come
 * from other threads, so their counters and the hold flag change under one mutex, and two
 * condition variables connect them to DrainUntil and WaitUntilHeld.
 */
#include "fake_run_host.hpp"

namespace fetchling_test {

using fusion::HostWord;
using fusion::RunFunction;

FakeRunHost::FakeRunHost(const std::vector<unsigned>& checked)
    : editData_(fusion::kPropertyAreaOffset + 15, 0) {
  for (unsigned index : checked) {
    // Index 10, for example, sets bit 2 of byte 1. The area has 15 bytes, so an index must be
    // below 120.
    editData_[fusion::kPropertyAreaOffset + index / 8] |= std::uint8_t(1u << (index % 8));
  }
  // As every host does, the block's first word holds its size.
  fusion::SetEditDataBlockSize(reinterpret_cast<fusion::EditData*>(editData_.data()),
                               static_cast<std::uint32_t>(editData_.size()));
  header_.functions[int(RunFunction::Rehandle)] = &Rehandle;
  header_.functions[int(RunFunction::GenerateEvent)] = &GenerateEvent;
  header_.functions[int(RunFunction::AllocateString)] = &AllocateString;
  // The record must be complete before the object is built from it, as Of depends on this pointer
  // in every callback.
  record_.hostData.pointer = this;
  record_.runHeader = &header_;
  object_ = std::make_unique<fetchling::object::RunObject>(
      &record_, reinterpret_cast<const fusion::EditData*>(editData_.data()));
}

FakeRunHost::~FakeRunHost() {
  object_.reset();
}

std::chrono::steady_clock::duration FakeRunHost::DestroyObject() {
  const auto start = std::chrono::steady_clock::now();
  object_.reset();
  return std::chrono::steady_clock::now() - start;
}

FakeRunHost& FakeRunHost::Of(fusion::RunRecord* record) {
  return *static_cast<FakeRunHost*>(record->hostData.pointer);
}

HostWord FUSION_CALL FakeRunHost::Rehandle(fusion::RunRecord* record, HostWord, HostWord) {
  FakeRunHost& host = Of(record);
  {
    std::unique_lock<std::mutex> guard(host.mutex_);
    // The call is counted and announced before it waits, which is what lets WaitUntilHeld notice
    // it. When nothing is held, the wait below returns at once.
    ++host.heldRehandles_;
    host.released_.notify_all();
    host.released_.wait(guard, [&] { return !host.holdRehandles_; });
    --host.heldRehandles_;
    ++host.rehandles_;
  }
  host.rehandled_.notify_all();
  return 0;
}

HostWord FUSION_CALL FakeRunHost::GenerateEvent(fusion::RunRecord* record, HostWord condition,
                                                HostWord) {
  FakeRunHost& host = Of(record);
  host.raised_.push_back(static_cast<int>(condition));
  if (host.onEvent_) host.onEvent_(static_cast<int>(condition));
  return 0;
}

HostWord FUSION_CALL FakeRunHost::AllocateString(fusion::RunRecord* record, HostWord,
                                                 HostWord bytes) {
  FakeRunHost& host = Of(record);
  // The extra unit rounds odd sizes up: 7 bytes give 4 units, or 8 bytes. The buffers live as long
  // as the host, so texts returned earlier stay readable.
  host.strings_.push_back(std::make_unique<char16_t[]>(std::size_t(bytes) / 2 + 1));
  return reinterpret_cast<HostWord>(host.strings_.back().get());
}

void FakeRunHost::HoldRehandles() {
  std::lock_guard<std::mutex> guard(mutex_);
  holdRehandles_ = true;
}

void FakeRunHost::ReleaseRehandles() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    holdRehandles_ = false;
  }
  released_.notify_all();
}

bool FakeRunHost::WaitUntilHeld(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(mutex_);
  return released_.wait_for(guard, timeout, [&] { return heldRehandles_ > 0; });
}

bool FakeRunHost::DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // The count is read before Handle. A Rehandle arriving between Handle's answer and the wait
    // then already differs from it, and the wake-up isn't lost.
    const int seen = rehandles_;
    if (object_->Handle() == 1) {
      std::unique_lock<std::mutex> guard(mutex_);
      if (!rehandled_.wait_until(guard, deadline, [&] { return rehandles_ != seen; })) {
        return done();
      }
    }
    // This check ends the loop when Handle keeps finding work but the condition doesn't come true.
    if (std::chrono::steady_clock::now() >= deadline) return done();
  }
  return true;
}

std::u16string FakeRunHost::Text(fetchling::object::HostText text) {
  return text.text != nullptr ? std::u16string(text.text) : std::u16string();
}

}  // namespace fetchling_test
