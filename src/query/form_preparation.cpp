// Preparing the next request's multipart form: its text and file fields, and its body once the
// query runs.
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/file.hpp"
#include "query/multipart_form.hpp"
#include "query/query_engine.hpp"
#include "query/request_headers.hpp"
#include "query/response_chain.hpp"
#include "text/mime_table.hpp"
#include "text/utf.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

constexpr char16_t kAddingText[] = u"Adding a multipart text field";
constexpr char16_t kAddingFile[] = u"Adding a multipart file field";
// What browsers send for a file of a type nobody knows.
constexpr char16_t kUnknownType[] = u"application/octet-stream";

// The last part of a path, after its last '/' or '\'.
std::u16string LastComponent(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Why a field cannot join the next request's form; nothing when it can.
const char16_t* FormRefusal(const QueryRequest& prepared, const std::u16string& name) {
  if (name.empty()) return u"The field name cannot be blank.";
  if (prepared.bodyKind != BodyKind::None && prepared.bodyKind != BodyKind::PostParameters &&
      prepared.bodyKind != BodyKind::Multipart) {
    return u"The next request's body content has already been set from text, a file or memory; "
           u"a multipart form field cannot join it.";
  }
  return nullptr;
}

}  // namespace

void QueryEngine::AddFormText(std::u16string name, std::u16string value) {
  QueryRequest& prepared = next->request;
  if (const char16_t* refusal = FormRefusal(prepared, name)) {
    owner.ReportError(refusal, kAddingText);
    return;
  }
  prepared.formFields.push_back(FormField{std::move(name), std::move(value), std::nullopt});
  prepared.bodyKind = BodyKind::Multipart;
}

void QueryEngine::AddFormFile(std::u16string name, const std::u16string& path,
                              std::u16string fileName, std::u16string contentType) {
  QueryRequest& prepared = next->request;
  if (const char16_t* refusal = FormRefusal(prepared, name)) {
    owner.ReportError(refusal, kAddingFile);
    return;
  }
  // The type goes into a header line of its own part, where the rule of every header holds.
  if (std::any_of(contentType.begin(), contentType.end(), IsControlCharacter)) {
    owner.ReportError(u"The content type holds a line break or another control character.",
                      kAddingFile);
    return;
  }
  // As for a body from a file: only a regular file that tells its size, opened without waiting.
  auto file = std::make_shared<platform::File>(platform::OpenFileToRead(text::Utf16ToUtf8(path)));
  const std::optional<std::uint64_t> size = file->Size();
  if (!size) {
    owner.ReportError((text::WideTextStream()
                       << u"The file \"" << path
                       << u"\" cannot be sent: it is missing, or not a regular file that can be "
                          u"read.")
                          .str(),
                      kAddingFile);
    return;
  }
  if (fileName.empty()) fileName = LastComponent(path);
  if (contentType.empty()) contentType = text::GuessMimeType(path);
  if (contentType.empty()) contentType = kUnknownType;
  prepared.formFields.push_back(
      FormField{std::move(name), u"",
                FormFile{std::move(file), *size, std::move(fileName), std::move(contentType)}});
  prepared.bodyKind = BodyKind::Multipart;
}

bool QueryEngine::PrepareForm(QueryRequest& request, const std::u16string& name) {
  const std::optional<std::vector<FormField>> fields =
      FieldsWithParameters(*request.postParameters, request.formFields);
  if (!fields) {
    owner.ReportError(
        u"Something went wrong with concating/encoding the POST parameters. Query aborted.",
        kRunningAQuery, name);
    return false;
  }
  std::optional<MultipartLayout> layout = LayOutForm(*fields, DrawBoundary);
  if (!layout) {
    owner.ReportError(
        u"No boundary could be drawn for the multipart form: the system's random source failed. "
        u"Query aborted.",
        kRunningAQuery, name);
    return false;
  }
  request.contentType = u"multipart/form-data; boundary=" + text::Utf8ToUtf16(layout->boundary);
  request.bodyStream = concurrency::streams::streambuf<std::uint8_t>(
                           std::make_shared<MultipartBody>(std::move(layout->pieces)))
                           .create_istream();
  return true;
}

}  // namespace fetchling::query
