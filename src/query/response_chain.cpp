#include "query/response_chain.hpp"

#include <new>

#include "object/run_object.hpp"
#include "platform/system_error.hpp"
#include "query/library_text.hpp"
#include "query/response_limits.hpp"
#include "text/utf.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

using web::http::http_response;

// A query cancelled by the game or by destruction ends quietly once its response was under way.
bool Cancelled(const QueryRecord& query) {
  return query.cancelToken.is_canceled();
}

// The headers have arrived, or the request failed. Gives the task of the whole body.
pplx::task<http_response> TakeHeaders(object::RunObject& owner, QueryRecord& query,
                                      const pplx::task<http_response>& headers) {
  query.failed = false;
  try {
    http_response response = headers.get();
    query.response = response;
    query.responseContentType = FromLibrary(response.headers().content_type());
    query.downloadTotal = response.headers().content_length();
    if (!query.isFileDownload && query.downloadTotal > query.textLimit) {
      // Announced too large: refused before any of the body is taken in.
      query.tooLarge = true;
      query.transferSource.cancel();
      query.failed = true;
      owner.ReportError(TooLargeText(query.textLimit), kRunningAQuery);
      return pplx::task_from_result(http_response());
    }
    if (query.isFileDownload) {
      // Even an empty body leaves a file; a failure here is reported once the body is in.
      query.downloadFile->Open();
    } else {
      query.responseBodyStream = response.body();
    }
    return response.content_ready();
  } catch (const std::bad_alloc&) {
    query.failed = true;
    owner.ReportError(kOutOfMemory, kRunningAQuery);
  } catch (const std::exception& error) {
    query.failed = true;
    owner.ReportError(ExceptionText(error), kRunningAQuery);
  } catch (...) {
    query.failed = true;
    owner.ReportError(u"The response could not be obtained.", kRunningAQuery);
  }
  return pplx::task_from_result(http_response());
}

// The body has arrived whole, or its transfer broke off, or the download file failed. A body
// that did not arrive whole fails the query, unless the query was cancelled.
void CheckBody(object::RunObject& owner, QueryRecord& query,
               const pplx::task<http_response>& body) {
  if (query.failed) return;
  std::u16string problem;
  try {
    body.get();
  } catch (const std::exception& error) {
    problem = ExceptionText(error);
  } catch (...) {
    problem = u"The response body could not be received.";
  }
  if (query.tooLarge) problem = TooLargeText(query.textLimit);
  const bool fileFailed = query.isFileDownload && query.downloadFile->Error() != 0;
  if (fileFailed)
    problem = DownloadFileErrorText(query.downloadToPath, query.downloadFile->Error());
  if (problem.empty() || Cancelled(query)) return;
  query.failed = true;
  owner.ReportError(problem, kRunningAQuery);
}

// Memory ran out while the response was kept: an error, never an empty text that looks right.
void OutOfMemory(object::RunObject& owner, QueryRecord& query) {
  query.extractedText = std::u16string();
  if (query.failed.exchange(true)) return;
  owner.ReportError(kOutOfMemory, kRunningAQuery);
}

// The library decodes by the response's content type; its refusal leaves the text empty.
pplx::task<std::u16string> ExtractText(object::RunObject& owner, QueryRecord& query,
                                       const pplx::task<http_response>& body) {
  if (query.failed) return pplx::task_from_result(std::u16string());
  try {
    return body.get().extract_utf16string(false);
  } catch (const std::bad_alloc&) {
    OutOfMemory(owner, query);
  } catch (...) {  // NOLINT(bugprone-empty-catch): a body that cannot be read gives no text.
  }
  return pplx::task_from_result(std::u16string());
}

void StoreText(object::RunObject& owner, QueryRecord& query,
               const pplx::task<std::u16string>& text) {
  try {
    query.extractedText = text.get();
    // Its size in bytes as UTF-16.
    query.downloadTotal = 2 * static_cast<std::uint64_t>(query.extractedText.size());
  } catch (const std::bad_alloc&) {
    OutOfMemory(owner, query);
  } catch (...) {  // NOLINT(bugprone-empty-catch): a refused decoding keeps both fields.
  }
}

void Finish(object::RunObject& owner, QueryRecord& query) {
  if (query.isFileDownload) {
    query.bytesDownloaded = query.downloadFile->BytesWritten();
  } else if (!query.failed) {
    // Moved, not copied: nothing reads the extracted text again, and it may be large.
    query.responseContent = std::move(query.extractedText);
  }
  owner.FinishQuery(&query);
}

}  // namespace

std::u16string DownloadFileErrorText(std::u16string_view target, std::uint32_t code) {
  const std::u16string systemText =
      platform::SystemErrorText(code).value_or(u"Couldn't write error message.");
  return (text::WideTextStream() << u"Couldn't write the download to the file \"" << target
                                 << u"\": " << systemText)
      .str();
}

void AttachResponseChain(object::RunObject& owner, QueryRecord& query,
                         pplx::task<http_response> response) {
  object::RunObject* const ownerPointer = &owner;
  QueryRecord* const queryPointer = &query;
  pplx::task<http_response> body =
      response.then([ownerPointer, queryPointer](pplx::task<http_response> headers) {
        return TakeHeaders(*ownerPointer, *queryPointer, headers);
      });
  pplx::task<void> received;
  if (query.isFileDownload) {
    received = body.then([ownerPointer, queryPointer](pplx::task<http_response> done) {
      CheckBody(*ownerPointer, *queryPointer, done);
    });
  } else {
    received = body.then([ownerPointer, queryPointer](pplx::task<http_response> done) {
                     CheckBody(*ownerPointer, *queryPointer, done);
                     return ExtractText(*ownerPointer, *queryPointer, done);
                   })
                   .then([ownerPointer, queryPointer](pplx::task<std::u16string> text) {
                     StoreText(*ownerPointer, *queryPointer, text);
                   });
  }
  // Task-based, so that the query is handed back whatever happened before.
  received.then([ownerPointer, queryPointer](pplx::task<void> done) {
    try {
      done.get();
    } catch (...) {  // NOLINT(bugprone-empty-catch): each step above absorbs its own failures.
    }
    Finish(*ownerPointer, *queryPointer);
  });
}

}  // namespace fetchling::query
