// How far the running queries have got, as a game reads it each frame from the progress
// expressions, and the bar that shows it on a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fusion_host/instance.hpp"

namespace fetchling::tools {

struct Progress {
  float percentDownloaded = 0;
  float percentUploaded = 0;
  std::int32_t bytesDownloaded = 0;
  std::int32_t bytesUploaded = 0;
};

// The figures over the running queries whose names start with `prefix`; nothing while none
// runs (the figures would then report "no matching queries" when the object is set to).
std::optional<Progress> ReadProgress(fusion_host::Instance& object, const std::u16string& prefix);

// Whether any byte has moved yet: until then a total of 0 makes the figures read 100 percent.
bool Started(const Progress& progress);

// Whether the request body is what moves: nothing has come down yet but something has gone up.
bool Uploading(const Progress& progress);
// The percent of the way moving now: the upload's while uploading, else the download's.
float ShownPercent(const Progress& progress);

// "[########----------------]  35.0% down  11.2 MiB down, 0 B up", or "... up  10.5 MiB up,
// 0 B down" while uploading.
std::string ProgressLine(const Progress& progress);

// One line on stderr, redrawn in place; shown only when wanted and stderr is a terminal.
class ProgressBar {
 public:
  explicit ProgressBar(bool wanted);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  bool Live() const { return live_; }
  // Draws the bar once the transfer has started.
  void Show(const Progress& progress);
  // Wipes the line, so that what follows starts on a clean one.
  void Clear();

 private:
  bool live_;
  bool drawn_ = false;
  std::string shown_;
};

}  // namespace fetchling::tools
