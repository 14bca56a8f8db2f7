// A minimal host for one RunObject built inside the test: it records the conditions raised,
// counts Rehandle calls, hands out string space, and lets the test drive Handle frame by frame.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fusion/host_formats.hpp"
#include "object/run_object.hpp"

namespace fetchling_test {

class FakeRunHost {
 public:
  // `checked`: property check bits set in the editor data block.
  explicit FakeRunHost(const std::vector<unsigned>& checked = {});
  ~FakeRunHost();

  fetchling::object::RunObject& Object() { return *object_; }
  // Destroys the object now; returns how long the destructor took.
  std::chrono::steady_clock::duration DestroyObject();

  // Runs `handler(condition)` whenever the object raises a condition, on the host's thread.
  void OnEvent(std::function<void(int)> handler) { onEvent_ = std::move(handler); }
  const std::vector<int>& Raised() const { return raised_; }
  // While held, Rehandle calls wait inside the host until released.
  void HoldRehandles();
  void ReleaseRehandles();
  // Waits until a Rehandle call is being held; false when `timeout` passes first.
  bool WaitUntilHeld(std::chrono::milliseconds timeout);
  int Rehandles() const { return rehandles_; }

  // Calls Handle until `done` holds, waiting for Rehandle when Handle asks to be left alone;
  // false when `timeout` passes first.
  bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // Reads a host text returned by an expression.
  static std::u16string Text(fetchling::object::HostText text);

 private:
  static fusion::HostWord FUSION_CALL Rehandle(fusion::RunRecord*, fusion::HostWord,
                                               fusion::HostWord);
  static fusion::HostWord FUSION_CALL GenerateEvent(fusion::RunRecord*, fusion::HostWord,
                                                    fusion::HostWord);
  static fusion::HostWord FUSION_CALL AllocateString(fusion::RunRecord*, fusion::HostWord,
                                                     fusion::HostWord);
  static FakeRunHost& Of(fusion::RunRecord* record);

  fusion::RunHeader header_{};
  fusion::RunRecord record_{};
  std::vector<std::uint8_t> editData_;
  std::deque<std::unique_ptr<char16_t[]>> strings_;
  std::vector<int> raised_;
  std::function<void(int)> onEvent_;
  std::mutex mutex_;
  std::condition_variable rehandled_;
  std::atomic<int> rehandles_{0};
  bool holdRehandles_ = false;
  int heldRehandles_ = 0;
  std::condition_variable released_;
  std::unique_ptr<fetchling::object::RunObject> object_;
};

}  // namespace fetchling_test
