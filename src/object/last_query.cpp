// What the game reads about the last completed query, whether it succeeded, failed or was
// cancelled. A record that never ran has an empty address.
#include <algorithm>
#include <limits>

#include "object/run_object.hpp"
#include "query/response_headers.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::object {
namespace {

// Returned where a reading has also reported an error. That error is only queued, so the
// expression has its result before the game's error event runs.
constexpr char16_t kErrorPlaceholder[] = u"<error>";

// The header at `index` from 0; empty name and value when there is none.
query::ResponseHeaderLine HeaderLineAt(const query::QueryResponse& response, std::int32_t index) {
  // The list is made for this call alone, so the chosen line can be moved out of it.
  std::vector<query::ResponseHeaderLine> lines = query::ResponseHeaderLines(response);
  // With three lines, 0 to 2 are found, while 3 and -1 give the empty line.
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return {};
  return std::move(lines[static_cast<std::size_t>(index)]);
}

}  // namespace

// True means that the error is already reported: the caller only has to return its own fallback,
// such as the placeholder, -1 or null.
bool RunObject::NoQueryCompleted(std::u16string_view action) {
  if (!lastQuery->request.url.empty()) return false;
  ReportError(u"No request has completed yet.", action);
  return true;
}

// True for a body sent from a file, or for a form in which at least one field carries a file.
// Before the first completed query it reads the blank record and reports nothing.
bool RunObject::LastQueryHadFileUpload() {
  const query::QueryRequest& request = lastQuery->request;
  return request.bodyKind == query::BodyKind::File ||
         std::any_of(request.formFields.begin(), request.formFields.end(),
                     [](const query::FormField& field) { return field.file.has_value(); });
}

// Tells what the request asked for, not where the body went: it stays true when the answer was
// kept as text, a case TextNotInMemory lets through.
bool RunObject::LastQueryHadFileDownload() {
  return !lastQuery->request.downloadToPath.empty();
}

// HandleCompletion sets lastQuery before it raises its conditions, so during those events the
// prefix is compared with the query that has just ended.
bool RunObject::LastQueryNameHasPrefix(const char16_t* prefix) {
  return text::StartsWithIgnoringAsciiCase(lastQuery->request.name, prefix);
}

// There are three outcomes: the placeholder with an error when there is nothing to search,
// "<missing>" without an error when only this key is absent, or the value.
HostText RunObject::RequestParam(const char16_t* key) {
  constexpr char16_t kAction[] = u"Reading a POST parameter";
  if (NoQueryCompleted(kAction)) return hostBridge.ReturnString(kErrorPlaceholder);
  // The key is lowered but the stored keys are compared as they are, so a parameter is found only
  // if it was stored under a lower-case key.
  const std::u16string lowerKey = text::LowerAscii(key);
  // Parameters are there only as a form body's, or as a multipart form's text fields.
  if (lastQuery->request.postParameters->empty()) {
    ReportError(u"Parameter missing; no POST parameters.", kAction);
    return hostBridge.ReturnString(kErrorPlaceholder);
  }
  // The first pair of that key: the one added first.
  const auto found = lastQuery->request.postParameters->lower_bound(lowerKey);
  // lower_bound stops at the first key not less than the one sought: among "a" and "c", a search
  // for "b" lands on "c". So the key is compared too, not just the end.
  if (found == lastQuery->request.postParameters->end() || found->first != lowerKey) {
    return hostBridge.ReturnString(u"<missing>");
  }
  return hostBridge.ReturnString(found->second);
}

HostText RunObject::RequestQueryMethod() {
  if (NoQueryCompleted(u"Reading query method")) return hostBridge.ReturnString(kErrorPlaceholder);
  return hostBridge.ReturnString(lastQuery->request.method);
}

HostText RunObject::RequestContentType() {
  if (NoQueryCompleted(u"Reading last request body content-type")) {
    return hostBridge.ReturnString(kErrorPlaceholder);
  }
  return hostBridge.ReturnString(lastQuery->request.contentType);
}

HostText RunObject::ResponseContentType() {
  if (NoQueryCompleted(u"Reading last response body content-type")) {
    return hostBridge.ReturnString(kErrorPlaceholder);
  }
  return hostBridge.ReturnString(lastQuery->response.contentType);
}

// Like NoQueryCompleted, it reports before it returns true. Callers ask that one first, as a blank
// record has no download path and would pass here.
bool RunObject::TextNotInMemory(std::u16string_view action) {
  // A download's answer that was not its file kept its body as text.
  if (lastQuery->request.downloadToPath.empty() || lastQuery->response.keptAsText) return false;
  ReportError(u"The response was downloaded to a file, and so cannot be accessed as text.", action);
  return true;
}

HostText RunObject::ResponseContent() {
  constexpr char16_t kAction[] = u"Reading last response body as text";
  // The second test is skipped when the first is true, so one reading queues at most one of these
  // errors.
  if (NoQueryCompleted(kAction) || TextNotInMemory(kAction)) {
    return hostBridge.ReturnString(kErrorPlaceholder);
  }
  const HostText content = hostBridge.ReturnString(lastQuery->response.content);
  // A null text means that the host had no room for the copy; the short placeholder is then tried
  // in its place.
  if (content.text != nullptr) return content;
  ReportError(text::WideTextStream()
                  << u"The response is " << lastQuery->progress.downloadTotal.load()
                  << u" bytes and could not be outputted as string.",
              kAction);
  return hostBridge.ReturnString(kErrorPlaceholder);
}

// Only the path is tested, so a download whose answer was kept as text still gives the path it was
// meant for.
HostText RunObject::ResponseDownloadToPath() {
  constexpr char16_t kAction[] = u"Reading response download-to path";
  if (NoQueryCompleted(kAction)) return hostBridge.ReturnString(kErrorPlaceholder);
  if (lastQuery->request.downloadToPath.empty()) {
    ReportError(u"The response was downloaded as text, and so has no file path.", kAction);
    return hostBridge.ReturnString(kErrorPlaceholder);
  }
  return hostBridge.ReturnString(lastQuery->request.downloadToPath);
}

std::int32_t RunObject::ResponseSizeInBytes() {
  constexpr char16_t kAction[] = u"Reading response content size";
  if (NoQueryCompleted(kAction)) return -1;
  const std::uint64_t size = lastQuery->progress.downloadTotal;
  // The error does not stop the reading: 3,000,000,000 bytes are reported and then returned as
  // -1,294,967,296.
  if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    ReportError(
        u"Size greater than 2GB; can't return it to Fusion in a signed int (and Fusion doesn't "
        u"support unsigned).",
        kAction);
  }
  // The host takes the low 32 bits.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
}

// Read without NoQueryCompleted, so before the first completed query it gives what the blank
// record holds and queues no error.
std::int32_t RunObject::ResponseStatusCode() {
  return lastQuery->response.statusCode;
}

std::int32_t RunObject::ResponseNotModified() {
  return lastQuery->response.notModified ? 1 : 0;
}

HostText RunObject::ResponseStatusText() {
  return hostBridge.ReturnString(lastQuery->response.reasonPhrase);
}

HostText RunObject::ResponseHeader(const char16_t* name) {
  return hostBridge.ReturnString(query::ResponseHeader(lastQuery->response, name));
}

HostText RunObject::ResponseAllHeaders() {
  return hostBridge.ReturnString(query::AllResponseHeaders(lastQuery->response));
}

// Counts the same list that HeaderLineAt reads, so the valid indexes run from 0 to this count less
// one.
std::int32_t RunObject::ResponseHeaderCount() {
  return static_cast<std::int32_t>(query::ResponseHeaderLines(lastQuery->response).size());
}

// An index out of range gives an empty text and no error, so a game's loop may run past the end
// unharmed.
HostText RunObject::ResponseHeaderName(std::int32_t index) {
  return hostBridge.ReturnString(HeaderLineAt(lastQuery->response, index).name);
}

HostText RunObject::ResponseHeaderValue(std::int32_t index) {
  return hostBridge.ReturnString(HeaderLineAt(lastQuery->response, index).value);
}

// Uses a marker of its own instead of NoQueryCompleted, so asking for the name too early is not an
// error.
HostText RunObject::QueryName() {
  if (lastQuery->request.url.empty()) return hostBridge.ReturnString(u"(none)");
  return hostBridge.ReturnString(lastQuery->request.name);
}

}  // namespace fetchling::object
