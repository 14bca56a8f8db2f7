// Preparing the next request: POST parameters, the body and the download-to file.
#include <cpprest/containerstream.h>
#include <cpprest/filestream.h>

#include <cstring>

#include "object/run_object.hpp"
#include "platform/file.hpp"
#include "platform/files.hpp"
#include "query/detached_task.hpp"
#include "text/ascii_case.hpp"
#include "text/mime_table.hpp"
#include "text/url_encoding.hpp"
#include "text/utf.hpp"

namespace fetchling::object {
namespace {

using query::BodyKind;

constexpr char16_t kFormContentType[] = u"application/x-www-form-urlencoded";
constexpr char16_t kBodyAlreadySet[] = u"The next request's body content has already been set.";
// The runtime library's code for an invalid argument, as its secure copy reports it.
constexpr int kInvalidArgument = 22;

}  // namespace

void RunObject::AddPostParameter(std::u16string key, std::u16string value, bool encode,
                                 std::u16string_view action) {
  QueryRecord& next = *nextQuery;
  if (next.bodyKind != BodyKind::None && next.bodyKind != BodyKind::PostParameters) {
    ReportError(kBodyAlreadySet, action);
    return;
  }
  if (key.empty()) {
    ReportError(u"The key cannot be blank in a parameter. You can have a blank value, though.",
                action);
    return;
  }
  key = text::LowerAscii(key);
  if (!permitDuplicatePostParams && next.postParameters->count(key) != 0) {
    ReportError(
        u"A parameter with that key already exists. You can enable duplicate POST keys in "
        u"the object properties (bad practice).",
        action);
    return;
  }
  if (encode) value = text::UrlEncode(value);
  next.bodyKind = BodyKind::PostParameters;
  if (next.requestContentType != kFormContentType) {
    if (!next.requestContentType.empty()) {
      ReportError(u"Warning: overriding request content type for POST params.", action);
      return;
    }
    next.requestContentType = kFormContentType;
  }
  // A multimap puts an equal key after the pairs already there.
  next.postParameters->emplace(std::move(key), std::move(value));
}

void RunObject::AddQueryItem(const char16_t* key, const char16_t* value) {
  AddPostParameter(key, value, false, u"Adding query item without encode");
}

void RunObject::AddQueryItemEncoded(const char16_t* key, const char16_t* value) {
  AddPostParameter(key, value, true, u"Adding query item with encode");
}

void RunObject::SetBodyText(const char16_t* body, const char16_t* contentType) {
  std::u16string type = contentType;
  if (type.empty()) type = u"text/plain";
  QueryRecord& next = *nextQuery;
  if (next.bodyKind != BodyKind::None) {
    ReportError(kBodyAlreadySet, u"Setting content body from text");
    return;
  }
  next.requestBodyText = body;
  next.bodyKind = BodyKind::Text;
  next.requestContentType = std::move(type);
}

void RunObject::SetBodyFile(const char16_t* path, const char16_t* contentType) {
  constexpr char16_t kAction[] = u"Setting content body from file";
  const std::u16string filePath = path;
  std::u16string type = contentType;
  if (type.empty()) type = text::GuessMimeType(filePath);
  if (type.empty()) {
    ReportError(
        u"The next request's body MIME content type was blank and could not be guessed "
        u"from the file extension.",
        kAction);
    return;
  }
  QueryRecord& next = *nextQuery;
  if (next.bodyKind != BodyKind::None) {
    ReportError(kBodyAlreadySet, kAction);
    return;
  }
  const std::string utf8Path = text::Utf16ToUtf8(filePath);
  concurrency::streams::istream stream;
  try {
    // Only a regular file is sent: a folder reads as nothing, a named pipe would block this
    // thread in the open, and a device has no end or no size.
    if (!platform::IsRegularFile(utf8Path)) throw std::runtime_error("no regular file");
    stream = concurrency::streams::file_stream<std::uint8_t>::open_istream(
                 platform::NativePath(utf8Path))
                 .get();
    // Files of the system's own (under /proc) pass for regular ones but cannot tell their size.
    const utility::size64_t size = stream.streambuf().size();
    if (size == static_cast<utility::size64_t>(-1)) {
      query::Detach(stream.close());
      throw std::runtime_error("no size");
    }
  } catch (const std::exception&) {
    ReportError(u"An error occurred reading the file.", kAction);
    return;
  }
  next.requestBodyStream = stream;
  next.bodyKind = BodyKind::File;
  next.requestContentType = std::move(type);
}

void RunObject::SetBodyMemory(std::int32_t address, std::int32_t size,
                              const char16_t* contentType) {
  constexpr char16_t kAction[] = u"Setting content body from memory";
  const std::u16string type = contentType;
  QueryRecord& next = *nextQuery;
  if (next.bodyKind != BodyKind::None) {
    ReportError(kBodyAlreadySet, kAction);
    return;
  }
  if (size < 0) {
    ReportError(text::WideTextStream() << u"The memory size " << size << u" is negative.", kAction);
    return;
  }
  // The host's addresses are 32 bits wide; the host stand-in gives the game memory below 4 GiB.
  const auto* source = reinterpret_cast<const char*>(
      static_cast<std::uintptr_t>(static_cast<std::uint32_t>(address)));
  if (source == nullptr && size > 0) {
    ReportError(text::WideTextStream() << u"Received error number #" << kInvalidArgument
                                       << u" while copying from the memory.",
                kAction);
    return;
  }
  // A private copy: the game may free or change its memory as soon as the action returns.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0) std::memcpy(bytes.data(), source, bytes.size());
  next.requestBodyStream = concurrency::streams::bytestream::open_istream(std::move(bytes));
  next.bodyKind = BodyKind::Memory;
  next.requestContentType = type;
}

void RunObject::SetDownloadToPath(const char16_t* path) {
  constexpr char16_t kAction[] = u"Setting download to file path";
  const std::u16string filePath = path;
  if (filePath.empty()) {
    ReportError(u"Can't set download-to-file-path to blank. Use a valid path.", kAction);
    return;
  }
  const std::string utf8Path = text::Utf16ToUtf8(filePath);
  // A path with nothing there yet is accepted without looking at its folder. Anything there but a
  // regular file (a folder, a named pipe, a device) is nothing a download can replace.
  if (platform::FileExists(utf8Path) &&
      (!platform::IsRegularFile(utf8Path) || !platform::IsWritable(utf8Path))) {
    ReportError(u"File path given is not writeable.", kAction);
    return;
  }
  nextQuery->downloadToPath = filePath;
}

}  // namespace fetchling::object
