// One instance of the object in a running frame: its run-time record, the host's run-time
// function table, host-owned string space, the frame loop and the game's event handlers.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "fusion/host_formats.hpp"
#include "fusion_host/params.hpp"
#include "fusion_host/plugin.hpp"

namespace fusion_host {

// An editor data block of the size the plug-in asked for, with the given check bits set.
std::vector<std::uint8_t> MakeEditData(std::size_t size, const std::vector<unsigned>& checked);

// One parameter request the plug-in made.
struct ParameterRequest {
  fusion::RunFunction function;
  fusion::HostWord kind;
};

inline bool operator==(const ParameterRequest& a, const ParameterRequest& b) {
  return a.function == b.function && a.kind == b.kind;
}

class Instance {
 public:
  using Handler = std::function<void(Instance&)>;

  // Creates the object with CreateRunObject; the default block has no check bit set.
  explicit Instance(Plugin& plugin);
  Instance(Plugin& plugin, std::vector<std::uint8_t> editData);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // DestroyRunObject; later calls of it do nothing more.
  void Destroy();

  void Action(int number, std::vector<Param> params = {});
  bool Condition(int number, std::vector<Param> params = {});
  ExpressionResult Expression(int number, std::vector<Param> params = {});

  // The game's event "condition `number` with `params`, then `handler`". GenerateEvent runs
  // every handler of that condition whose condition holds.
  void OnEvent(int number, std::vector<Param> params, Handler handler);

  // One frame: calls HandleRunObject unless it asked to be left alone until Rehandle.
  void Frame();
  // Runs frames until `done` holds; false when `timeout` passes first. `done` is tested once a
  // frame, as a game's events are. While the object waits for Rehandle the frames come one
  // frame period apart (or at once on Rehandle); otherwise back to back.
  bool RunFramesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  bool Paused() const;
  // Rehandle calls the plug-in has made so far.
  std::uint64_t Rehandles() const;
  // Waits until the plug-in has made `count` Rehandle calls in all; false when `timeout` passes
  // first. Each event the object queues asks for one.
  bool WaitForRehandles(std::uint64_t count, std::chrono::milliseconds timeout);
  void SetFramePeriod(std::chrono::milliseconds period) { framePeriod_ = period; }

  // Makes AllocateString refuse (answer null) while set.
  void RefuseStrings(bool refuse) { refuseStrings_ = refuse; }
  // Every parameter request of the last action, condition or expression call.
  const std::vector<ParameterRequest>& ParameterRequests() const { return requests_; }

  fusion::RunRecord* Record() { return record_; }

 private:
  struct EventHandler {
    int number;
    std::vector<Param> params;
    Handler handler;
  };
  struct CallState {
    std::vector<Param> params;
    std::size_t next = 0;
  };

  static Instance& Of(fusion::RunRecord* record);
  static fusion::HostWord FUSION_CALL RehandleEntry(fusion::RunRecord*, fusion::HostWord,
                                                    fusion::HostWord);
  static fusion::HostWord FUSION_CALL GenerateEventEntry(fusion::RunRecord*, fusion::HostWord,
                                                         fusion::HostWord);
  static fusion::HostWord FUSION_CALL AllocateStringEntry(fusion::RunRecord*, fusion::HostWord,
                                                          fusion::HostWord);
  static fusion::HostWord FUSION_CALL FirstExpressionParameterEntry(fusion::RunRecord*,
                                                                    fusion::HostWord,
                                                                    fusion::HostWord);
  static fusion::HostWord FUSION_CALL NextExpressionParameterEntry(fusion::RunRecord*,
                                                                   fusion::HostWord,
                                                                   fusion::HostWord);
  static fusion::HostWord FUSION_CALL NextParameterEntry(fusion::RunRecord*, fusion::HostWord,
                                                         fusion::HostWord);

  void BeginCall(int number, std::vector<Param> params);
  fusion::HostWord TakeParameter(fusion::RunFunction function, fusion::HostWord kind);
  void Rehandle();

  Plugin& plugin_;
  const fusion::RunObjectInfos& infos_;
  // Looked up once: the frame loop calls it every frame.
  fusion::HandleRunObjectFn handleRunObject_;
  std::vector<std::uint8_t> editData_;
  std::unique_ptr<fusion::RunHeader> header_;
  // The record is as large as GetRunObjectDataSize says; the plug-in sees it as a RunRecord.
  std::unique_ptr<std::uint8_t[]> recordBytes_;
  fusion::RunRecord* record_ = nullptr;
  bool created_ = false;

  // A stack: GenerateEvent evaluates conditions while an action or Handle is running.
  std::vector<CallState> calls_;
  std::vector<ParameterRequest> requests_;
  std::vector<EventHandler> handlers_;
  std::deque<std::unique_ptr<std::uint8_t[]>> strings_;
  bool refuseStrings_ = false;

  mutable std::mutex frameMutex_;
  std::condition_variable rehandled_;
  bool paused_ = false;
  std::chrono::milliseconds framePeriod_{16};  // 60 frames a second
  std::uint64_t rehandleCount_ = 0;
};

}  // namespace fusion_host
