// What the game reads about the last query, by the kind of query it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

// The texts of expressions 2 to 7 and 19 (2 with the key "k"), and the value of 8.
struct Reading {
  // Read and the case table fill these by position, and the seven texts share one type, so a
  // change of order here compiles without complaint and must be made in both places.
  std::u16string param, method, requestType, responseType, content, path, name;
  std::int32_t size;
  bool operator==(const Reading& o) const {
    return param == o.param && method == o.method && requestType == o.requestType &&
           responseType == o.responseType && content == o.content && path == o.path &&
           name == o.name && size == o.size;
  }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Reading. Without it a failed comparison would print the struct's raw bytes.
void PrintTo(const Reading& r, std::ostream* out) {
  using fetchling_test::Narrow;
  *out << "{" << Narrow(r.param) << ", " << Narrow(r.method) << ", " << Narrow(r.requestType)
       << ", " << Narrow(r.responseType) << ", " << Narrow(r.content) << ", " << Narrow(r.path)
       << ", " << Narrow(r.name) << ", " << r.size << "}";
}

Reading Read(QueryGame& game) {
  using namespace fetchling_test;
  // A braced list is evaluated from left to right, so errors raised by the readings come in this
  // order. The expected lists depend on it: the missing parameter is reported before the missing
  // text or path.
  return {game.Text(kRequestParam, {std::u16string(u"k")}),
          game.Text(kRequestQueryMethod),
          game.Text(kRequestContentType),
          game.Text(kResponseContentType),
          game.Text(kResponseContent),
          game.Text(kResponseDownloadToPath),
          game.Text(kQueryName),
          game.Integer(kResponseSizeInBytes)};
}

TEST(LastQuery, ReadingsByKindOfQuery) {
  fetchling_test::TempFolder folder;
  const std::string download = (folder.Path() / "got.txt").string();
  const std::u16string wideDownload = fetchling_test::Wide(download);
  const std::u16string noParams = u"Parameter missing; no POST parameters.";
  const std::u16string asFile =
      u"The response was downloaded to a file, and so cannot be accessed as text.";
  const std::u16string noPath = u"The response was downloaded as text, and so has no file path.";
  const std::u16string echoType = u"text/plain; charset=utf-8";
  const struct {
    const char* what;
    std::function<void(QueryGame&, LoopbackServer&)> run;
    Reading reading;
    std::vector<std::u16string> errors;  // the texts of the errors the readings reported
  } cases[] = {
      {"POST parameters",
       [](QueryGame& game, LoopbackServer& server) {
         // Added as "K" but read as "k", so the reading also depends on keys being matched without
         // regard to case.
         game.AddItem(u"K", u"v");
         game.Run(u"POST", server.Url("/echo"), u"form");
       },
       {u"v", u"POST", u"application/x-www-form-urlencoded", echoType, u"<echo>", u"<error>",
        u"form", -2},
       {noPath}},
      {"text body",
       [](QueryGame& game, LoopbackServer& server) {
         // The blank type is read back as text/plain.
         game.SetBodyText(u"t", u"");
         game.Run(u"PUT", server.Url("/echo"), u"text");
       },
       {u"<error>", u"PUT", u"text/plain", echoType, u"<echo>", u"<error>", u"text", -2},
       {noParams, noPath}},
      {"download",
       [&](QueryGame& game, LoopbackServer& server) {
         game.DownloadTo(download);
         game.Run(u"GET", server.Url("/echo"), u"");
       },
       {u"<error>", u"GET", u"", echoType, u"<error>", wideDownload, u"", -2},
       {noParams, asFile}},
      {"failed",
       [](QueryGame& game, LoopbackServer&) {
         // A DNS label may have at most 63 characters, so this one of 70 cannot be resolved, and
         // the query fails whatever network the test runs on.
         game.Run(u"DELETE", "http://" + std::string(70, 'a') + ".invalid/", u"lost");
       },
       {u"<error>", u"DELETE", u"", u"", u"", u"<error>", u"lost", 0},
       {noParams, noPath}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    QueryGame game;
    c.run(game, server);
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    // The failed query has already reported its own error by now. Counting from here leaves just
    // the errors that the readings add.
    const std::size_t before = game.errors.size();
    Reading reading = Read(game);
    // The echo's text and size depend on the headers the library sent; they are checked
    // elsewhere, so here they stand for "the response as text".
    if (reading.content.rfind(u"POST /echo", 0) == 0 ||
        reading.content.rfind(u"PUT /echo", 0) == 0) {
      reading.content = u"<echo>";
    }
    // Only a positive size is replaced, so the failed query's 0 is still compared as it is.
    if (reading.size > 0) reading.size = -2;
    EXPECT_EQ(reading, c.reading);
    // Lets the game run on, so that errors raised by the readings reach its list before they are
    // collected.
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    std::vector<std::u16string> texts;
    for (std::size_t i = before; i < game.errors.size(); ++i) texts.push_back(game.errors[i].text);
    EXPECT_EQ(texts, c.errors);
  }
}

}  // namespace
