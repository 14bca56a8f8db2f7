#include "query/client_settings.hpp"

#include <tuple>

#include "query/header_wait.hpp"
#include "query/response_limits.hpp"

namespace fetchling::query {
namespace {

// A download to a file, and a body from a file, from memory or a form, move in larger blocks
// than the library's 64 KiB: each block costs the library a turn of its I/O thread and a read or
// write of the file, and with small blocks a fast transfer spends more time on the turns than on
// the bytes (a 1 GiB upload from a file took about 10% more CPU time than with these). Progress
// is still reported after every block.
constexpr std::size_t kLargeBlock = 256 * 1024;

bool HasLargeBody(const QueryRequest& request) {
  return request.bodyKind == BodyKind::File || request.bodyKind == BodyKind::Memory ||
         request.bodyKind == BodyKind::Multipart;
}

}  // namespace

ClientSettings::ClientSettings(const QueryRequest& request)
    : timeout(request.timeoutSeconds ? std::chrono::seconds(*request.timeoutSeconds)
                                     : ResponseTimeout()),
      // A resumed body continues bytes already decoded: a range of a compressed body could not
      // follow them, so a resumable download never asks for compression.
      compressed(request.compressed && !request.resume),
      proxy(request.proxy) {
  if (request.isFileDownload || HasLargeBody(request)) blockSize = kLargeBlock;
}

web::http::client::http_client_config ClientSettings::Config() const {
  web::http::client::http_client_config config;
  config.set_timeout(timeout);
  if (blockSize != 0) config.set_chunksize(blockSize);
  // The query follows redirects itself (see download_redirects.hpp).
  config.set_max_redirects(0);
  if (compressed) config.set_request_compressed_response(true);
  proxy.ApplyTo(config);
  BoundHeaderWait(config);
  return config;
}

bool operator<(const ClientSettings& left, const ClientSettings& right) {
  return std::tie(left.timeout, left.blockSize, left.compressed, left.proxy) <
         std::tie(right.timeout, right.blockSize, right.compressed, right.proxy);
}

}  // namespace fetchling::query
