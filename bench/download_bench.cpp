// Downloads one address through the plug-in, as a game would: to a file, or as text. Prints the
// wall time and the size; the script beside it measures peak memory around it.
//
// Usage: download_bench URL (--to FILE | --text)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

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

int Usage() {
  std::fprintf(stderr, "usage: download_bench URL (--to FILE | --text)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string url = argv[1];
  // "--to" without exactly one file name leaves this false, and the next check then rejects it
  // because it is not "--text" either.
  const bool toFile = std::strcmp(argv[2], "--to") == 0 && argc == 4;
  if (!toFile && std::strcmp(argv[2], "--text") != 0) return Usage();

  fusion_host::Plugin plugin(FETCHLING_LIBRARY_PATH);
  if (plugin.Initialize() != 0) return 1;
  fusion_host::Instance object(plugin);
  bool done = false;
  std::string failure;
  std::size_t textLength = 0;
  object.OnEvent(kOnErrorOccurred, {}, [&](fusion_host::Instance& self) {
    failure = Narrow(self.Expression(kErrorText).text.value_or(u""));
    done = true;
  });
  object.OnEvent(kOnAnyQueryCompleted, {}, [&](fusion_host::Instance& self) {
    // The text is read inside the event, before `done` is set, so fetching and counting it falls
    // within the measured time.
    if (!toFile) textLength = self.Expression(kResponseContent).text.value_or(u"").size();
    done = true;
  });

  // The clock starts once the library is loaded and the object exists, so only the actions and the
  // frames are timed.
  const auto start = std::chrono::steady_clock::now();
  if (toFile) object.Action(kDownloadTo, {Wide(argv[3])});
  object.Action(kRunQuery, {std::u16string(u"GET"), Wide(url), std::u16string(u"bench")});
  // If the wait ends without either event, the program exits with 1 and prints no time.
  if (!object.RunFramesUntil([&] { return done; }, std::chrono::hours(1))) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!failure.empty()) {
    std::fprintf(stderr, "download_bench: %s\n", failure.c_str());
    return 1;
  }
  // A download to a file prints "file 0", since its size is not read here.
  std::printf("%.3f s, %s %zu\n", seconds, toFile ? "file" : "text code units",
              toFile ? std::size_t(0) : textLength);
  return 0;
}
