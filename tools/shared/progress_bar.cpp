/*
 * Reads the progress expressions into a Progress, formats it as one line and keeps that line drawn
 * on stderr. Show waits until bytes have moved and skips a line that is already on the screen;
 * `drawn_` and `shown_` remember what is there. Call Clear before writing anything else to the
 * terminal, or the new text lands on the bar's line.
 */
#include "shared/progress_bar.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "fetchling/object_numbers.hpp"

namespace fetchling::tools {
namespace {

using namespace object_numbers;  // the numbers the bar reads

constexpr int kBarWidth = 24;

std::string Size(std::int32_t bytes) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB"};
  double size = bytes;
  int unit = 0;
  // Divides until the figure is below 1024 or the unit is GiB: 1536 becomes "1.5 KiB", while 1023
  // stays "1023 B".
  while (size >= 1024 && unit < 3) {
    size /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", size, kUnits[unit]);
  return text;
}

}  // namespace

std::optional<Progress> ReadProgress(fusion_host::Instance& object, const std::u16string& prefix) {
  if (object.Expression(kRunningTotalQueries, {prefix}).integer == 0) return std::nullopt;
  Progress progress;
  progress.percentDownloaded = object.Expression(kRunningPercentDownloaded, {prefix}).number;
  progress.percentUploaded = object.Expression(kRunningPercentUploaded, {prefix}).number;
  progress.bytesDownloaded = object.Expression(kRunningNumBytesDownloaded, {prefix}).integer;
  progress.bytesUploaded = object.Expression(kRunningNumBytesUploaded, {prefix}).integer;
  return progress;
}

bool Started(const Progress& progress) {
  return progress.bytesDownloaded > 0 || progress.bytesUploaded > 0;
}

bool Uploading(const Progress& progress) {
  // The first byte received switches the line to the download's figures, even if the upload is
  // still going on.
  return progress.bytesDownloaded == 0 && progress.bytesUploaded > 0;
}

float ShownPercent(const Progress& progress) {
  return Uploading(progress) ? progress.percentUploaded : progress.percentDownloaded;
}

std::string ProgressLine(const Progress& progress) {
  // The figure can pass 100 while a total is still unknown; the bar stops at full.
  const float percent = ShownPercent(progress);
  // The fraction is cut off: 35 percent of 24 is 8.4, so 8 marks and 16 dashes. The clamp also
  // keeps both string lengths from going negative, which would turn into huge sizes.
  const int filled = static_cast<int>(std::clamp(percent, 0.0f, 100.0f) / 100.0f * kBarWidth);
  char figure[16];
  std::snprintf(figure, sizeof figure, "%5.1f%%", static_cast<double>(percent));
  const std::string down = Size(progress.bytesDownloaded) + " down";
  const std::string up = Size(progress.bytesUploaded) + " up";
  return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] " + figure +
         (Uploading(progress) ? " up  " + up + ", " + down : " down  " + down + ", " + up);
}

// Decided once, here: when stderr goes to a file or a pipe, Show draws nothing and no escape codes
// end up in it.
ProgressBar::ProgressBar(bool wanted) : live_(wanted && isatty(STDERR_FILENO) == 1) {}

// Wipes a bar that is still drawn, also when an exception unwinds the scope.
ProgressBar::~ProgressBar() {
  Clear();
}

void ProgressBar::Show(const Progress& progress) {
  if (!live_ || !Started(progress)) return;
  std::string line = ProgressLine(progress);
  // After Clear `drawn_` is false, so the same line is drawn again even though `shown_` still
  // matches.
  if (drawn_ && line == shown_) return;
  // The carriage return goes back to the line's start, and the escape code erases what a longer
  // earlier line left behind. With no newline the text may sit in a buffer, hence the flush.
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  shown_ = std::move(line);
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace fetchling::tools
