#include "query/target_validator_file.hpp"

#include <charconv>
#include <string_view>
#include <vector>

#include "platform/file.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"
#include "query/request_headers.hpp"
#include "text/utf.hpp"

namespace fetchling::query {
namespace {

constexpr std::string_view kFirstLine = "fetchling validator 1";
constexpr std::string_view kSize = "size ";
constexpr std::string_view kModified = "modified ";
constexpr std::string_view kETag = "etag ";
constexpr std::string_view kLastModified = "last-modified ";
// Far more than any validator a server sends; a larger file is not one of ours.
constexpr std::uint64_t kLargestSideFile = 16 * 1024;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The number after `prefix` on `line`, which must be all digits (a '-' first for `Signed`).
template <typename Number>
std::optional<Number> NumberAfter(std::string_view prefix, std::string_view line) {
  if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
  line.remove_prefix(prefix.size());
  Number value{};
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (line.empty() || error != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return value;
}

struct SideFile {
  platform::FileStamp stamp;
  EntityValidator validator;
};

std::optional<SideFile> ReadSideFile(const std::string& path) {
  const std::optional<std::uint64_t> size = platform::RegularFileSize(path);
  if (!size || *size > kLargestSideFile) return std::nullopt;
  const std::optional<std::string> text = platform::ReadWholeFile(path);
  if (!text) return std::nullopt;
  const std::vector<std::string_view> lines = Lines(*text);
  if (lines.size() != 4 || lines[0] != kFirstLine) return std::nullopt;
  const auto bytes = NumberAfter<std::uint64_t>(kSize, lines[1]);
  const auto modified = NumberAfter<std::int64_t>(kModified, lines[2]);
  if (!bytes || !modified) return std::nullopt;
  SideFile side{{*bytes, *modified}, {}};
  std::string_view value = lines[3];
  if (value.substr(0, kETag.size()) == kETag) {
    value.remove_prefix(kETag.size());
  } else if (value.substr(0, kLastModified.size()) == kLastModified) {
    side.validator.kind = EntityValidator::Kind::LastModified;
    value.remove_prefix(kLastModified.size());
  } else {
    return std::nullopt;
  }
  // It goes out as a header: it passes what a game's header must pass.
  side.validator.value = std::string(value);
  if (value.empty() ||
      RefuseHeader(u"If-None-Match", text::Utf8ToUtf16(side.validator.value)).has_value()) {
    return std::nullopt;
  }
  return side;
}

}  // namespace

std::string TargetValidatorPath(const std::string& target) {
  return target + ".etag";
}

std::optional<EntityValidator> ReadTargetValidator(const std::string& target) {
  const std::string path = TargetValidatorPath(target);
  if (!platform::FileExists(path)) return std::nullopt;
  const std::optional<SideFile> side = ReadSideFile(path);
  const std::optional<platform::FileStamp> stamp = platform::RegularFileStamp(target);
  if (side && stamp && side->stamp == *stamp) return side->validator;
  // Unreadable, or the target is gone or changed since: the validator no longer speaks for it.
  ForgetTargetValidator(target);
  return std::nullopt;
}

void RecordTargetValidator(const std::string& target, const EntityValidator& validator) {
  ForgetTargetValidator(target);
  const std::optional<platform::FileStamp> stamp = platform::RegularFileStamp(target);
  // A validator that could not go out as a header again is not kept.
  if (!stamp || validator.value.empty() ||
      RefuseHeader(u"If-None-Match", text::Utf8ToUtf16(validator.value)).has_value()) {
    return;
  }
  const std::string text =
      std::string(kFirstLine) + "\n" + std::string(kSize) + std::to_string(stamp->size) + "\n" +
      std::string(kModified) + std::to_string(stamp->modified) + "\n" +
      std::string(validator.kind == EntityValidator::Kind::ETag ? kETag : kLastModified) +
      validator.value + "\n";
  const std::string path = TargetValidatorPath(target);
  // Written beside and moved into place, so that no half-written side file is ever read.
  platform::ReplaceFileWhole(path, text);
}

void ForgetTargetValidator(const std::string& target) {
  platform::DeleteFile(TargetValidatorPath(target));
}

}  // namespace fetchling::query
