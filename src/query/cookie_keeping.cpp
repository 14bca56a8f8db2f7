// The game's actions on the object's cookies: clearing them, saving them to a cookie file and
// loading them from one, and reading one by name.
#include <cstdint>
#include <string>
#include <variant>

#include "cookies/cookie_file.hpp"
#include "platform/file.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"
#include "query/cookie_passing.hpp"
#include "query/library_text.hpp"
#include "query/query_engine.hpp"
#include "text/utf.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

// Saving and loading stop with this message; clearing and reading a value do not look at the
// setting.
constexpr char16_t kNotKept[] =
    u"The object does not keep cookies: check its property \"Keep cookies between queries\".";

// `doing` is a bare verb set into the sentence: u"write" gives: Couldn't write the cookie file
// "path": and then the system's text for `code`, or "Unknown error." when there is none.
std::u16string FileErrorText(std::u16string_view doing, std::u16string_view path,
                             std::uint32_t code) {
  std::u16string systemText = platform::SystemErrorText(code).value_or(u"Unknown error.");
  // The text is placed inside a message, so its closing line breaks go: "Denied.\r\n" loses two
  // characters, and a text of nothing but line breaks ends up empty.
  while (!systemText.empty() && (systemText.back() == u'\n' || systemText.back() == u'\r')) {
    systemText.pop_back();
  }
  return (text::WideTextStream() << u"Couldn't " << doing << u" the cookie file \"" << path
                                 << u"\": " << systemText)
      .str();
}

}  // namespace

void QueryEngine::ClearCookies() {
  jar->Clear();
}

// Each way to fail ends in one report to the owner under the same action name; success reports
// nothing.
void QueryEngine::SaveCookies(const std::u16string& path) {
  constexpr char16_t kAction[] = u"Saving cookies";
  if (!settings.keepCookies) {
    owner.ReportError(kNotKept, kAction);
    return;
  }
  if (path.empty()) {
    owner.ReportError(u"The cookie file's path is empty.", kAction);
    return;
  }
  // The whole text is made before the file is touched. The result is an error code, zero for
  // success, so the report runs only on failure. Cookies can carry logins, hence a file for its
  // owner only.
  const std::string text = cookies::WriteCookieFile(jar->All(CookieClock()));
  if (const std::uint32_t error = platform::ReplaceFileWhole(text::Utf16ToUtf8(path), text,
                                                             platform::FileReaders::OwnerOnly)) {
    owner.ReportError(FileErrorText(u"write", path, error), kAction);
  }
}

// All or nothing: every check and the whole parse come before the first Put, so a refused file
// leaves the jar as it was.
void QueryEngine::LoadCookies(const std::u16string& path) {
  constexpr char16_t kAction[] = u"Loading cookies";
  if (!settings.keepCookies) {
    owner.ReportError(kNotKept, kAction);
    return;
  }
  const std::string nativePath = text::Utf16ToUtf8(path);
  // An empty path and one that names no regular file are both reported as a file not found.
  if (path.empty() || !platform::IsRegularFile(nativePath)) {
    owner.ReportError(FileErrorText(u"read", path, platform::kErrorFileNotFound), kAction);
    return;
  }
  // Far more than the most cookies the object keeps take as text.
  constexpr std::uint64_t kMaxFileBytes = 16 * 1024 * 1024;
  // Checked before the read, so that an oversized file is not brought into memory. Exactly
  // 16,777,216 bytes still pass, and a size that cannot be read counts as 0, leaving the failure
  // to the read below.
  if (platform::RegularFileSize(nativePath).value_or(0) > kMaxFileBytes) {
    owner.ReportError((text::WideTextStream() << u"The cookie file \"" << path
                                              << u"\" is larger than 16 MiB. No cookie was loaded.")
                          .str(),
                      kAction);
    return;
  }
  const std::optional<std::string> bytes = platform::ReadWholeFile(nativePath);
  if (!bytes) {
    owner.ReportError(FileErrorText(u"read", path, platform::kErrorCannotOpen), kAction);
    return;
  }
  auto read = cookies::ReadCookieFile(*bytes);
  if (const auto* error = std::get_if<cookies::CookieFileError>(&read)) {
    owner.ReportError((text::WideTextStream()
                       << u"The cookie file \"" << path << u"\" is not one: line " << error->line
                       << u": " << text::Utf8ToUtf16(error->reason) << u". No cookie was loaded.")
                          .str(),
                      kAction);
    return;
  }
  // Added to the cookies kept, each replacing one of the same name, domain and path.
  const std::int64_t now = CookieClock();
  // One reading of the clock serves the whole file, so its cookies are all judged at the same
  // moment.
  for (cookies::Cookie& cookie : std::get<std::vector<cookies::Cookie>>(read)) {
    jar->Put(std::move(cookie), now);
  }
}

// An empty result can mean no address, no such cookie or a cookie with an empty value; the caller
// cannot tell them apart.
std::u16string QueryEngine::CookieValue(std::u16string_view name,
                                        const std::u16string& address) const {
  if (address.empty()) return {};
  try {
    const web::uri uri(ToLibrary(address));
    return text::Utf8ToUtf16(
        jar->Value(CookieAddressOf(uri), text::Utf16ToUtf8(name), CookieClock()).value_or(""));
  } catch (const std::exception&) {
    return {};  // the last query's address was checked before it ran: this does not happen
  }
}

}  // namespace fetchling::query
