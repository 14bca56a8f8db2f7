// The settings of a query's HTTP client. The queries of an object share a client, and with it its
// keep-alive connections, only when they agree on every one of them, so each is a field here and
// takes part in the order that keys the shared clients.
#pragma once

#include <cpprest/http_client.h>

#include <chrono>
#include <cstddef>

#include "query/proxy_setting.hpp"
#include "query/query_record.hpp"

namespace fetchling::query {

struct ClientSettings {
  explicit ClientSettings(const QueryRequest& request);

  web::http::client::http_client_config Config() const;

  // The game's timeout, or the library's own, named, since it alone ends headers that never end.
  std::chrono::milliseconds timeout;
  // Of the body's blocks; 0 for the library's.
  std::size_t blockSize = 0;
  bool compressed = false;
  ProxySetting proxy;
};

bool operator<(const ClientSettings& left, const ClientSettings& right);

}  // namespace fetchling::query
