// Runs queries through the plug-in as a game would, at 60 frames a second, for bench/run.sh to
// compare with curl and Python: one download to a file (compressed on the wire, if asked), one
// text kept in memory, one upload from a file, many small GETs running at once, or a JSON text
// read by path. Prints the wall time from the first "Run query" to the last completion; for a
// text the process's peak memory when the completion is raised, before the game copies the text;
// for many GETs that each query ended with exactly one outcome, and what a query costs in memory:
// once all are started (most of them wait their turn when there are more than the 32 on the
// wire), and at the most while they run (with no more than 32, all run at once); for JSON what
// the first reading of the path takes (the parse and one lookup) and what a later one takes, in
// time and in memory.
//
// Usage: query_bench URL (--to FILE [--compressed] | --text | --upload FILE
//                         | --many N [--every-event] | --json PATH)
// FETCHLING_PLUGIN=PATH loads another build of the plug-in, to compare two builds.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_plugin.hpp"
#include "fetchling/object_numbers.hpp"
#include "fusion_host/instance.hpp"
#include "fusion_host/plugin.hpp"
#include "json_reading.hpp"

namespace {

using namespace fetchling::object_numbers;
using fetchling_bench::Wide;

std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? char(c) : '?';
  return narrow;
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The process's resident memory now.
long ResidentKiB() {
  long pages = 0;
  long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int Usage() {
  std::fprintf(stderr,
               "usage: query_bench URL (--to FILE [--compressed] | --text | --upload FILE | "
               "--many N [--every-event] | --json PATH)\n");
  return 2;
}

struct Settings {
  std::string url;
  std::string mode;
  std::string file;
  int count = 1;
  bool everyEvent = false;
  bool compressed = false;
};

bool Read(int argc, char** argv, Settings& settings) {
  if (argc < 3) return false;
  settings.url = argv[1];
  settings.mode = argv[2];
  if (settings.mode == "--text") return argc == 3;
  if (settings.mode == "--json") {
    if (argc != 4) return false;
    settings.file = argv[3];
    return true;
  }
  if (settings.mode == "--upload") {
    if (argc != 4) return false;
    settings.file = argv[3];
    return true;
  }
  if (settings.mode == "--to") {
    if (argc < 4) return false;
    settings.file = argv[3];
    settings.compressed = argc == 5 && std::strcmp(argv[4], "--compressed") == 0;
    return argc == 4 || settings.compressed;
  }
  if (settings.mode != "--many" || argc < 4) return false;
  settings.count = std::atoi(argv[3]);
  settings.everyEvent = argc == 5 && std::strcmp(argv[4], "--every-event") == 0;
  return settings.count > 0 && (argc == 4 || settings.everyEvent);
}

// Counts the outcomes (completions and errors) of queries named q0 .. qN-1.
class Outcomes {
 public:
  explicit Outcomes(int count) : each_(static_cast<std::size_t>(count), 0) {}

  void Add(const std::u16string& name) {
    const std::string text = Narrow(name);
    const long index = text.size() > 1 && text[0] == 'q' ? std::atol(text.c_str() + 1) : -1;
    if (index < 0 || index >= static_cast<long>(each_.size())) {
      ++strays_;
      return;
    }
    ++each_[static_cast<std::size_t>(index)];
  }
  // Queries without an outcome, with more than one, and outcomes of no query.
  void Print() const {
    const auto none = std::count(each_.begin(), each_.end(), 0);
    const auto many = std::count_if(each_.begin(), each_.end(), [](int n) { return n > 1; });
    if (none == 0 && many == 0 && strays_ == 0) {
      std::printf(", each of the %zu queries with exactly one outcome", each_.size());
    } else {
      std::printf(", OUTCOMES WRONG: %ld without, %ld with several, %d of no query", long(none),
                  long(many), strays_);
    }
  }
  bool Sound() const {
    return strays_ == 0 && std::all_of(each_.begin(), each_.end(), [](int n) { return n == 1; });
  }

 private:
  std::vector<int> each_;
  int strays_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!Read(argc, argv, settings)) return Usage();
  const bool many = settings.mode == "--many";

  fusion_host::Plugin plugin(fetchling_bench::PluginPath());
  if (plugin.Initialize() != 0) return 1;
  fusion_host::Instance object(
      plugin, fusion_host::MakeEditData(
                  plugin.Infos().editDataSize,
                  settings.everyEvent ? std::vector<unsigned>{kDeliverEveryPendingEventEachFrame}
                                      : std::vector<unsigned>{}));
  int completed = 0;
  int failed = 0;
  long peakAtCompletion = 0;
  std::string failure;
  Outcomes outcomes(settings.count);
  object.OnEvent(kOnErrorOccurred, {}, [&](fusion_host::Instance& self) {
    if (failure.empty()) failure = Narrow(self.Expression(kErrorText).text.value_or(u""));
    if (many) {
      ++failed;
      outcomes.Add(self.Expression(kErrorQueryName).text.value_or(u""));
    }
  });
  object.OnEvent(kOnAnyQueryCompleted, {}, [&](fusion_host::Instance& self) {
    if (++completed == 1) peakAtCompletion = PeakKiB();
    if (many) outcomes.Add(self.Expression(kQueryName).text.value_or(u""));
  });

  const long before = ResidentKiB();
  const auto start = std::chrono::steady_clock::now();
  const std::u16string url = Wide(settings.url);
  if (settings.mode == "--to") object.Action(kDownloadTo, {Wide(settings.file)});
  if (settings.compressed) object.Action(kAcceptCompressed);
  if (settings.mode == "--upload") {
    object.Action(kSetBodyFile, {Wide(settings.file), std::u16string(u"application/octet-stream")});
  }
  const std::u16string method = settings.mode == "--upload" ? u"PUT" : u"GET";
  for (int i = 0; i < settings.count; ++i) {
    object.Action(kRunQuery, {method, url, u"q" + Wide(std::to_string(i))});
  }
  // Every query is in the object now; all but the 32 on the wire wait their turn.
  const long issued = ResidentKiB();
  long highest = issued;
  // A game's frames: one every 1/60 s, whatever the object asks for. Many GETs run until each
  // has its outcome; one failure ends any other run.
  constexpr std::chrono::microseconds kFramePeriod{16667};
  auto due = start;
  while (many ? completed + failed < settings.count
              : completed < settings.count && failure.empty()) {
    std::this_thread::sleep_until(due);
    due += kFramePeriod;
    object.Frame();
    if (many) highest = std::max(highest, ResidentKiB());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!failure.empty()) std::fprintf(stderr, "query_bench: %s\n", failure.c_str());
  if (!failure.empty() && !many) return 1;
  std::printf("%.3f s", seconds);
  if (settings.mode == "--text") {
    const std::size_t length = object.Expression(kResponseContent).text.value_or(u"").size();
    std::printf(", %zu code units, peak at completion %ld KiB", length, peakAtCompletion);
  }
  if (settings.mode == "--json") {
    std::printf("; ");
    PrintJsonReadings(object, Wide(settings.file));
  }
  if (many) {
    outcomes.Print();
    // What the queries added, per query: once started (before any frame), and at the most.
    std::printf(", %d failed; per query started %.2f KiB, at the height %.2f KiB", failed,
                double(issued - before) / settings.count,
                double(highest - before) / settings.count);
  }
  std::printf("\n");
  return many && (failed > 0 || !outcomes.Sound()) ? 1 : 0;
}
