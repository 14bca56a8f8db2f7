// What the object costs the host's frame: Handle with nothing queued, and the progress
// expressions over 10,000 running queries (held by the loopback server, so they stay running;
// all but 32 wait their turn); and what creating and destroying an object that ran nothing costs.
// Driven through the host stand-in, as a game calls them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_plugin.hpp"
#include "fetchling/object_numbers.hpp"
#include "fusion_host/instance.hpp"
#include "fusion_host/plugin.hpp"
#include "server/loopback_server.hpp"

namespace {

using namespace fetchling::object_numbers;
using fetchling::testing::LoopbackServer;
using fetchling_bench::SharedPlugin;
using fetchling_bench::Wide;

constexpr int kRunningQueries = 10000;

void HandleOnAnEmptyQueue(benchmark::State& state) {
  fusion_host::Instance object(SharedPlugin());
  const auto handle = SharedPlugin().Export<fusion::HandleRunObjectFn>("HandleRunObject");
  for (auto _ : state) benchmark::DoNotOptimize(handle(object.Record()));
}
BENCHMARK(HandleOnAnEmptyQueue);

// An object that ran nothing: what a game pays when it destroys one.
void CreateAndDestroyWithNothingRunning(benchmark::State& state) {
  for (auto _ : state) fusion_host::Instance object(SharedPlugin());
}
BENCHMARK(CreateAndDestroyWithNothingRunning)->Unit(benchmark::kMicrosecond);

// 10,000 queries the server holds without answering; both ends of each connection are in this
// process, so the open-file limit is raised to what the system allows.
class HeldQueries {
 public:
  HeldQueries() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    fetchling::testing::Reply held;
    held.hold = true;
    server.Route("/held", fetchling::testing::Always(held));
    const std::u16string url = Wide(server.Url("/held"));
    for (int i = 0; i < kRunningQueries; ++i) {
      object.Action(kRunQuery, {std::u16string(u"GET"), url, u"q" + Wide(std::to_string(i))});
    }
  }
  fusion_host::Instance& Object() { return object; }

 private:
  LoopbackServer server;
  fusion_host::Instance object{SharedPlugin()};
};

void ProgressOverRunningQueries(benchmark::State& state) {
  static HeldQueries queries;
  const int expression = static_cast<int>(state.range(0));
  const std::u16string prefix = u"q";
  for (auto _ : state) {
    benchmark::DoNotOptimize(queries.Object().Expression(expression, {prefix}));
  }
}
BENCHMARK(ProgressOverRunningQueries)
    ->ArgName("expression")
    ->DenseRange(kRunningTotalQueries, kRunningNumBytesUploaded)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
