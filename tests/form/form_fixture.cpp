/*
 * Queues form fields on a game's object, posts them to a loopback server and gathers the outcome
 * from the object's expressions and the server's record of the request. Fields have to be added
 * before RunForm sends the query. Part and PartsJson build the text to compare with the outcome's
 * `parts`, using size and hash in place of the content.
 */
#include "form/form_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "fetchling/object_numbers.hpp"
#include "server/multipart_summary.hpp"

namespace fetchling_test {
namespace {

using namespace fetchling::object_numbers;

// A missing text gives null and an empty one gives "". The text is not escaped, so it must already
// be valid inside JSON quotes.
std::string Quoted(const std::optional<std::string>& text) {
  return text ? "\"" + *text + "\"" : "null";
}

}  // namespace

ExpectedPart Part(std::string name, std::optional<std::string> fileName,
                  std::optional<std::string> type, const std::string& content) {
  return {
      std::move(name), std::move(fileName), std::move(type), content.size(),
      fetchling::testing::Fnv1a64(fetchling::testing::kFnvStart, content.data(), content.size())};
}

std::string PartsJson(const std::vector<ExpectedPart>& parts) {
  std::string json = "[";
  for (const ExpectedPart& part : parts) {
    // Sixteen zero-padded hex digits and the terminator.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(part.hash));
    json += std::string(json.size() > 1 ? "," : "") + "{\"name\":" + Quoted(part.name) +
            ",\"filename\":" + Quoted(part.fileName) + ",\"type\":" + Quoted(part.type) +
            ",\"size\":" + std::to_string(part.size) + ",\"fnv1a64\":\"" + hash + "\"}";
  }
  return json + "]";
}

void AddText(QueryGame& game, const std::string& name, const std::string& value) {
  game.Object().Action(kAddFormTextField, {Wide(name), Wide(value)});
}

void AddFile(QueryGame& game, const std::string& name, const std::string& path,
             const std::string& fileName, const std::string& type) {
  game.Object().Action(kAddFormFileField, {Wide(name), Wide(path), Wide(fileName), Wide(type)});
}

FormOutcome RunForm(QueryGame& game, fetchling::testing::LoopbackServer& server) {
  // Counted before the run, so completions of earlier queries don't pass for this one.
  const std::size_t before = game.completed.size();
  game.Run(u"POST", server.Url("/form"), u"form");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  FormOutcome outcome;
  outcome.completed = game.completed.size() > before;
  // The expressions below describe the last completed query, which here could be an earlier one.
  if (!outcome.completed) return outcome;
  outcome.status = game.Integer(kResponseStatusCode);
  outcome.parts = Narrow(game.Text(kJsonText, {std::u16string(u"parts")}));
  outcome.bytes = Narrow(game.Text(kJsonText, {std::u16string(u"bytes")}));
  outcome.requestType = Narrow(game.Text(kRequestContentType));
  const auto received = server.Received();
  if (!received.empty()) {
    const auto length = received.back().headers.find("content-length");
    if (length != received.back().headers.end()) outcome.contentLength = length->second;
  }
  return outcome;
}

}  // namespace fetchling_test
