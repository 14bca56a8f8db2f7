// cpprestsdk client helpers for the loopback server's own tests.
#pragma once

#include <cpprest/http_client.h>

#include <chrono>
#include <string>
#include <vector>

namespace fetchling::testing {

inline web::http::client::http_client MakeClient(
    const std::string& base, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  web::http::client::http_client_config config;
  config.set_timeout(timeout);
  return web::http::client::http_client(base, config);
}

inline std::string BodyOf(web::http::http_response response) {
  const std::vector<unsigned char> bytes = response.extract_vector().get();
  return std::string(bytes.begin(), bytes.end());
}

inline std::string HeaderOf(const web::http::http_response& response, const std::string& name) {
  const auto found = response.headers().find(name);
  return found == response.headers().end() ? std::string("(absent)") : found->second;
}

}  // namespace fetchling::testing
