// Preparing the next request: POST parameters, the body and the download-to file.
#include <cpprest/containerstream.h>

#include <cstring>
#include <optional>
#include <variant>

#include "platform/file.hpp"
#include "platform/files.hpp"
#include "query/proxy_setting.hpp"
#include "query/query_engine.hpp"
#include "query/upload_file_buffer.hpp"
#include "text/ascii_case.hpp"
#include "text/mime_table.hpp"
#include "text/url_encoding.hpp"
#include "text/utf.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

constexpr char16_t kFormContentType[] = u"application/x-www-form-urlencoded";
constexpr char16_t kBodyAlreadySet[] = u"The next request's body content has already been set.";
constexpr char16_t kBodyIsForm[] =
    u"The next request's body is a multipart form already; it cannot also be set from text, a "
    u"file or memory.";

// Why a body from text, a file or memory cannot be set now; nothing when it can.
const char16_t* BodyRefusal(const QueryRequest& prepared) {
  if (prepared.bodyKind == BodyKind::Multipart) return kBodyIsForm;
  if (prepared.bodyKind != BodyKind::None) return kBodyAlreadySet;
  return nullptr;
}
// The runtime library's code for an invalid argument, as its secure copy reports it.
constexpr int kInvalidArgument = 22;

}  // namespace

void QueryEngine::AddPostParameter(std::u16string key, std::u16string value, bool encode,
                                   std::u16string_view action) {
  QueryRequest& prepared = next->request;
  const bool form = prepared.bodyKind == BodyKind::Multipart;
  if (prepared.bodyKind != BodyKind::None && prepared.bodyKind != BodyKind::PostParameters &&
      !form) {
    owner.ReportError(kBodyAlreadySet, action);
    return;
  }
  if (key.empty()) {
    owner.ReportError(
        u"The key cannot be blank in a parameter. You can have a blank value, though.", action);
    return;
  }
  key = text::LowerAscii(key);
  if (!settings.permitDuplicatePostParams && prepared.postParameters->count(key) != 0) {
    owner.ReportError(
        u"A parameter with that key already exists. You can enable duplicate POST keys in "
        u"the object properties (bad practice).",
        action);
    return;
  }
  if (encode) value = text::UrlEncode(value);
  // In a multipart form the parameters are text fields, and the form has its own content type.
  if (form) {
    prepared.postParameters->emplace(std::move(key), std::move(value));
    return;
  }
  prepared.bodyKind = BodyKind::PostParameters;
  if (prepared.contentType != kFormContentType) {
    if (!prepared.contentType.empty()) {
      owner.ReportError(u"Warning: overriding request content type for POST params.", action);
      return;
    }
    prepared.contentType = kFormContentType;
  }
  // A multimap puts an equal key after the pairs already there.
  prepared.postParameters->emplace(std::move(key), std::move(value));
}

void QueryEngine::SetBodyText(std::u16string body, std::u16string contentType) {
  if (contentType.empty()) contentType = u"text/plain";
  QueryRequest& prepared = next->request;
  if (const char16_t* refusal = BodyRefusal(prepared)) {
    owner.ReportError(refusal, u"Setting content body from text");
    return;
  }
  prepared.bodyText = std::move(body);
  prepared.bodyKind = BodyKind::Text;
  prepared.contentType = std::move(contentType);
}

void QueryEngine::SetBodyFile(const std::u16string& filePath, std::u16string type) {
  constexpr char16_t kAction[] = u"Setting content body from file";
  if (type.empty()) type = text::GuessMimeType(filePath);
  if (type.empty()) {
    owner.ReportError(
        u"The next request's body MIME content type was blank and could not be guessed "
        u"from the file extension.",
        kAction);
    return;
  }
  QueryRequest& prepared = next->request;
  if (const char16_t* refusal = BodyRefusal(prepared)) {
    owner.ReportError(refusal, kAction);
    return;
  }
  // Only a regular file that tells its size is sent: a folder reads as nothing, a named pipe
  // would block this thread in the open, and a device has no end or no size.
  const std::shared_ptr<UploadFileBuffer> file =
      UploadFileBuffer::Open(text::Utf16ToUtf8(filePath));
  if (!file) {
    owner.ReportError(u"An error occurred reading the file.", kAction);
    return;
  }
  prepared.bodyStream = concurrency::streams::streambuf<std::uint8_t>(file).create_istream();
  prepared.bodyKind = BodyKind::File;
  prepared.contentType = std::move(type);
}

void QueryEngine::SetBodyMemory(std::int32_t address, std::int32_t size, std::u16string type) {
  constexpr char16_t kAction[] = u"Setting content body from memory";
  QueryRequest& prepared = next->request;
  if (const char16_t* refusal = BodyRefusal(prepared)) {
    owner.ReportError(refusal, kAction);
    return;
  }
  if (size < 0) {
    owner.ReportError(
        (text::WideTextStream() << u"The memory size " << size << u" is negative.").str(), kAction);
    return;
  }
  // The host's addresses are 32 bits wide; the host stand-in gives the game memory below 4 GiB.
  const auto* source = reinterpret_cast<const char*>(
      static_cast<std::uintptr_t>(static_cast<std::uint32_t>(address)));
  if (source == nullptr && size > 0) {
    owner.ReportError((text::WideTextStream() << u"Received error number #" << kInvalidArgument
                                              << u" while copying from the memory.")
                          .str(),
                      kAction);
    return;
  }
  // A private copy: the game may free or change its memory as soon as the action returns.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0) std::memcpy(bytes.data(), source, bytes.size());
  prepared.bodyStream = concurrency::streams::bytestream::open_istream(std::move(bytes));
  prepared.bodyKind = BodyKind::Memory;
  prepared.contentType = std::move(type);
}

void QueryEngine::AddHeader(std::u16string name, std::u16string value) {
  if (const std::optional<std::u16string> refusal = RefuseHeader(name, value)) {
    owner.ReportError(*refusal, u"Adding a request header");
    return;
  }
  next->request.headers.emplace_back(std::move(name), std::move(value));
}

void QueryEngine::SetDefaultHeader(std::u16string name, std::u16string value) {
  if (const std::optional<std::u16string> refusal = RefuseHeader(name, value)) {
    owner.ReportError(*refusal, u"Setting a default request header");
    return;
  }
  defaultHeaders.Set(std::move(name), std::move(value));
}

void QueryEngine::RemoveDefaultHeader(std::u16string_view name) {
  defaultHeaders.Remove(name);
}

void QueryEngine::RemoveAllDefaultHeaders() {
  defaultHeaders.Clear();
}

void QueryEngine::SetTimeout(std::int32_t seconds) {
  if (seconds < 1) {
    owner.ReportError((text::WideTextStream()
                       << u"The timeout must be at least 1 second, not " << seconds << u".")
                          .str(),
                      u"Setting the query timeout");
    return;
  }
  next->request.timeoutSeconds = seconds;
}

void QueryEngine::SetMaxRedirects(std::int32_t redirects) {
  if (redirects < 0) {
    owner.ReportError((text::WideTextStream()
                       << u"The redirect limit must be 0 or more, not " << redirects << u".")
                          .str(),
                      u"Setting the redirect limit");
    return;
  }
  next->request.maxRedirects = redirects;
}

void QueryEngine::AcceptCompressed() {
  next->request.compressed = true;
}

void QueryEngine::ResumeDownload() {
  next->request.resume = true;
}

void QueryEngine::RetryNext(std::int32_t retries, std::int32_t firstWaitMs) {
  constexpr char16_t kAction[] = u"Setting the retries of the next query";
  if (retries < 0 || retries > kMostRetries) {
    owner.ReportError((text::WideTextStream() << u"The number of retries must be from 0 to "
                                              << kMostRetries << u", not " << retries << u".")
                          .str(),
                      kAction);
    return;
  }
  if (firstWaitMs < 0 || firstWaitMs > kLongestBackoff.count()) {
    owner.ReportError(
        (text::WideTextStream() << u"The wait before the first retry must be from 0 to "
                                << static_cast<std::int32_t>(kLongestBackoff.count())
                                << u" milliseconds, not " << firstWaitMs << u".")
            .str(),
        kAction);
    return;
  }
  next->request.retry.retries = retries;
  next->request.retry.firstWait = std::chrono::milliseconds(firstWaitMs);
}

void QueryEngine::RetryAnyMethod() {
  next->request.retry.anyMethod = true;
}

void QueryEngine::DownloadOnlyIfChanged() {
  next->request.onlyIfChanged = true;
}

void QueryEngine::SetProxy(std::u16string_view address, std::u16string_view user,
                           std::u16string_view password) {
  auto setting = ReadProxySetting(address, user, password);
  if (const auto* refusal = std::get_if<std::u16string>(&setting)) {
    owner.ReportError(*refusal, u"Setting the proxy");
    return;
  }
  proxy = std::get<ProxySetting>(std::move(setting));
}

void QueryEngine::SetDownloadToPath(const std::u16string& filePath) {
  constexpr char16_t kAction[] = u"Setting download to file path";
  if (filePath.empty()) {
    owner.ReportError(u"Can't set download-to-file-path to blank. Use a valid path.", kAction);
    return;
  }
  const std::string utf8Path = text::Utf16ToUtf8(filePath);
  // A path with nothing there yet is accepted without looking at its folder. Anything there but a
  // regular file (a folder, a named pipe, a device) is nothing a download can replace; nor is a
  // device or pipe that the system opens by name though nothing there reads as existing.
  if (platform::NamesDeviceOrPipe(utf8Path) ||
      (platform::FileExists(utf8Path) &&
       (!platform::IsRegularFile(utf8Path) || !platform::IsWritable(utf8Path)))) {
    owner.ReportError(u"File path given is not writeable.", kAction);
    return;
  }
  next->request.downloadToPath = filePath;
}

}  // namespace fetchling::query
