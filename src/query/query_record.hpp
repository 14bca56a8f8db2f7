// One HTTP query, from its preparation until the record is thrown away. A plain holder: the
// preparation actions, the run, the response chain and the cancellation read and write its fields.
#pragma once

#include <cpprest/containerstream.h>
#include <cpprest/http_msg.h>
#include <cpprest/streams.h>
#include <pplx/pplxtasks.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "query/download_file_buffer.hpp"

namespace fetchling::query {

// What the request body is.
enum class BodyKind : std::int32_t { None = 0, PostParameters = 1, Text = 2, File = 3, Memory = 4 };

// POST parameters ordered by key; a key may occur several times, in the order added.
using PostParameters = std::multimap<std::u16string, std::u16string>;

class QueryRecord {
 public:
  QueryRecord();
  ~QueryRecord();
  QueryRecord(const QueryRecord&) = delete;
  QueryRecord& operator=(const QueryRecord&) = delete;

  BodyKind bodyKind = BodyKind::None;
  bool isFileDownload = false;
  // The download-to file, written while the body arrives, and the stream the library writes to.
  std::shared_ptr<DownloadFileBuffer> downloadFile;
  concurrency::streams::ostream downloadFileStream;
  concurrency::streams::istream responseBodyStream;
  concurrency::streams::istream uploadStream;
  web::http::http_response response;
  // Written by worker threads while the host's thread reads them.
  std::atomic<std::uint64_t> bytesUploaded{0};
  std::atomic<std::uint64_t> bytesDownloaded{0};
  std::atomic<std::uint64_t> uploadTotal{0};
  std::atomic<std::uint64_t> downloadTotal{0};
  std::u16string responseContentType;
  std::u16string extractedText;
  std::atomic<bool> failed{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> deleteIncompleteDownload{false};
  std::u16string queryName;
  std::u16string url;  // empty exactly in a record that never ran
  std::u16string method;
  std::shared_ptr<PostParameters> postParameters = std::make_shared<PostParameters>();
  std::u16string requestContentType;
  concurrency::streams::istream requestBodyStream;
  std::u16string requestBodyText;
  std::u16string downloadToPath;
  std::u16string responseContent;
  // Every record has its own source: cancelling one query never touches another.
  pplx::cancellation_token_source cancelSource;
  pplx::cancellation_token cancelToken;
  // Stops the transfer when the game cancels, and also when the response outgrows what is kept
  // in memory; only the game's cancel counts as a cancelled query.
  pplx::cancellation_token_source transferSource =
      pplx::cancellation_token_source::create_linked_source(cancelToken);
  // Fixed when the query is run: the most bytes of its response kept as text.
  std::uint64_t textLimit = 0;
  std::atomic<bool> tooLarge{false};
};

}  // namespace fetchling::query
