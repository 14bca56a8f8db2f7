// What the form suites share: the JSON a part reads as in the /form route's answer (compact, as
// the object's JSON_Text$( renders it), and a form query run against that route.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"

namespace fetchling_test {

struct ExpectedPart {
  std::string name;                     // as it goes between the quotes
  std::optional<std::string> fileName;  // the same
  std::optional<std::string> type;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
};

// A part whose content is `content`.
ExpectedPart Part(std::string name, std::optional<std::string> fileName,
                  std::optional<std::string> type, const std::string& content);
std::string PartsJson(const std::vector<ExpectedPart>& parts);

// The game's text field and file field actions.
void AddText(QueryGame& game, const std::string& name, const std::string& value);
void AddFile(QueryGame& game, const std::string& name, const std::string& path,
             const std::string& fileName = "", const std::string& type = "");

struct FormOutcome {
  bool completed = false;
  std::int32_t status = 0;
  std::string parts;          // JSON_Text$("parts")
  std::string bytes;          // JSON_Text$("bytes"): the body's size as the server counted it
  std::string contentLength;  // the request's header
  std::string requestType;    // Request_ContentType$(
};

// Runs the prepared query on the server's /form route and reads its answer through the object.
FormOutcome RunForm(QueryGame& game, fetchling::testing::LoopbackServer& server);

}  // namespace fetchling_test
