#include "query/query_record.hpp"

#include "query/detached_task.hpp"

namespace fetchling::query {

QueryRecord::QueryRecord() : cancelToken(cancelSource.get_token()) {}

QueryRecord::~QueryRecord() {
  // Closing is requested, not waited for: the host's thread never blocks on a stream.
  if (downloadFileStream.is_valid()) Detach(downloadFileStream.close());
  if (responseBodyStream.is_valid()) Detach(responseBodyStream.close());
  if (uploadStream.is_valid()) Detach(uploadStream.close());
}

}  // namespace fetchling::query
