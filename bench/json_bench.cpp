// Reading a response's JSON by path, as a game calls expression 26 through the host stand-in: the
// first reading of a response (its parse and one lookup) and a later reading of the same
// response, which walks only its path. The document is a file the loopback server serves;
// bench/run.sh makes one with json_document.py.
//
// Usage: json_bench --document=FILE --path=PATH [Google Benchmark's options]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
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

// The document's server and an object whose last query received it.
class ReceivedDocument {
 public:
  explicit ReceivedDocument(const std::string& document) {
    fetchling::testing::Reply reply;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = document;
    server.Route("/document.json", fetchling::testing::Always(std::move(reply)));
    object.OnEvent(kOnAnyQueryCompleted, {}, [this](fusion_host::Instance&) { ++completed; });
    object.OnEvent(kOnErrorOccurred, {}, [](fusion_host::Instance& self) {
      std::fprintf(stderr, "json_bench: an error: %s\n",
                   std::string(self.Expression(kErrorText).text.value_or(u"").size(), '?').c_str());
      std::abort();
    });
  }

  // A new response: its JSON is parsed again at its first reading.
  void Receive() {
    const int before = completed;
    object.Action(kRunQuery, {std::u16string(u"GET"), Wide(server.Url("/document.json")),
                              std::u16string(u"json")});
    if (!object.RunFramesUntil([&] { return completed > before; }, std::chrono::minutes(1))) {
      std::fprintf(stderr, "json_bench: the document did not arrive\n");
      std::abort();
    }
  }

  fusion_host::Instance& Object() { return object; }

 private:
  LoopbackServer server;
  fusion_host::Instance object{SharedPlugin()};
  int completed = 0;
};

std::string document;
std::u16string path;

void FirstReading(benchmark::State& state) {
  ReceivedDocument received(document);
  for (auto _ : state) {
    state.PauseTiming();
    received.Receive();
    state.ResumeTiming();
    benchmark::DoNotOptimize(received.Object().Expression(kJsonText, {path}));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

void LaterReading(benchmark::State& state) {
  ReceivedDocument received(document);
  received.Receive();
  received.Object().Expression(kJsonText, {path});
  for (auto _ : state) benchmark::DoNotOptimize(received.Object().Expression(kJsonText, {path}));
}

bool TakeOption(const char* argument, const char* name, std::string& value) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0) return false;
  value = argument + length;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string documentFile;
  std::string pathText;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (!TakeOption(argv[i], "--document=", documentFile) &&
        !TakeOption(argv[i], "--path=", pathText)) {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  std::ifstream file(documentFile, std::ios::binary);
  if (documentFile.empty() || !file) {
    std::fprintf(stderr, "usage: json_bench --document=FILE --path=PATH [benchmark options]\n");
    return 2;
  }
  document = (std::ostringstream() << file.rdbuf()).str();
  path = Wide(pathText);
  benchmark::RegisterBenchmark("JsonFirstReading", FirstReading)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(8);
  benchmark::RegisterBenchmark("JsonLaterReading", LaterReading);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
