#include "query/query_record.hpp"

#include "query/detached_task.hpp"

namespace fetchling::query {

QueryRecord::QueryRecord() : cancelToken(cancelSource.get_token()) {}

QueryRecord::~QueryRecord() {
  // Closing is requested, not waited for: the host's thread never blocks on a stream.
  if (response.downloadFileStream.is_valid()) Detach(response.downloadFileStream.close());
  if (response.bodyStream.is_valid()) Detach(response.bodyStream.close());
  // Only a body that was sent is closed here; one never sent goes with its buffer.
  if (!request.url.empty() && request.bodyStream.is_valid()) Detach(request.bodyStream.close());
}

}  // namespace fetchling::query
