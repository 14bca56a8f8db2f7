// Runs queries through the plug-in as a game would, at 60 frames a second, for bench/run.sh to
// compare with curl and Python: one download to a file, one text kept in memory, one upload from a
// file, or many small GETs running at once. Prints the wall time from the first "Run query" to the
// last completion, and for a text the process's peak memory when the completion is raised, before
// the game copies the text.
//
// Usage: query_bench URL (--to FILE | --text | --upload FILE | --many N [--every-event])
// FETCHLING_PLUGIN=PATH loads another build of the plug-in, to compare two builds.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fetchling/object_numbers.hpp"
#include "fusion_host/instance.hpp"
#include "fusion_host/plugin.hpp"

namespace {

using namespace fetchling::object_numbers;

std::u16string Wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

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

int Usage() {
  std::fprintf(stderr,
               "usage: query_bench URL (--to FILE | --text | --upload FILE | --many N "
               "[--every-event])\n");
  return 2;
}

struct Settings {
  std::string url;
  std::string mode;
  std::string file;
  int count = 1;
  bool everyEvent = false;
};

bool Read(int argc, char** argv, Settings& settings) {
  if (argc < 3) return false;
  settings.url = argv[1];
  settings.mode = argv[2];
  if (settings.mode == "--text") return argc == 3;
  if (settings.mode == "--to" || settings.mode == "--upload") {
    if (argc != 4) return false;
    settings.file = argv[3];
    return true;
  }
  if (settings.mode != "--many" || argc < 4) return false;
  settings.count = std::atoi(argv[3]);
  settings.everyEvent = argc == 5 && std::strcmp(argv[4], "--every-event") == 0;
  return settings.count > 0 && (argc == 4 || settings.everyEvent);
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!Read(argc, argv, settings)) return Usage();

  const char* other = std::getenv("FETCHLING_PLUGIN");
  fusion_host::Plugin plugin(other != nullptr ? other : FETCHLING_LIBRARY_PATH);
  if (plugin.Initialize() != 0) return 1;
  fusion_host::Instance object(
      plugin, fusion_host::MakeEditData(
                  plugin.Infos().editDataSize,
                  settings.everyEvent ? std::vector<unsigned>{kDeliverEveryPendingEventEachFrame}
                                      : std::vector<unsigned>{}));
  int completed = 0;
  long peakAtCompletion = 0;
  std::string failure;
  object.OnEvent(kOnErrorOccurred, {}, [&](fusion_host::Instance& self) {
    failure = Narrow(self.Expression(kErrorText).text.value_or(u""));
  });
  object.OnEvent(kOnAnyQueryCompleted, {}, [&](fusion_host::Instance&) {
    if (++completed == 1) peakAtCompletion = PeakKiB();
  });

  const auto start = std::chrono::steady_clock::now();
  const std::u16string url = Wide(settings.url);
  if (settings.mode == "--to") object.Action(kDownloadTo, {Wide(settings.file)});
  if (settings.mode == "--upload") {
    object.Action(kSetBodyFile, {Wide(settings.file), std::u16string(u"application/octet-stream")});
  }
  const std::u16string method = settings.mode == "--upload" ? u"PUT" : u"GET";
  for (int i = 0; i < settings.count; ++i) {
    object.Action(kRunQuery, {method, url, std::u16string()});
  }
  // A game's frames: one every 1/60 s, whatever the object asks for.
  constexpr std::chrono::microseconds kFramePeriod{16667};
  auto due = start;
  while (completed < settings.count && failure.empty()) {
    std::this_thread::sleep_until(due);
    due += kFramePeriod;
    object.Frame();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!failure.empty()) {
    std::fprintf(stderr, "query_bench: %s\n", failure.c_str());
    return 1;
  }
  std::printf("%.3f s", seconds);
  if (settings.mode == "--text") {
    const std::size_t length = object.Expression(kResponseContent).text.value_or(u"").size();
    std::printf(", %zu code units, peak at completion %ld KiB", length, peakAtCompletion);
  }
  std::printf("\n");
  return 0;
}
