// Multipart forms end to end: what the loopback server's strict /form route reads of the body
// the object sends (each part's name, file name, type, size and hash), the POST parameters as
// text fields, names that try to break out of their quotes, the upload's progress over the whole
// body, and what the field actions and the body actions refuse of each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "fetchling/object_numbers.hpp"
#include "form/form_fixture.hpp"
#include "fusion_host/game_memory.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace fetchling::object_numbers;
using fetchling::testing::LoopbackServer;
using fetchling_test::AddFile;
using fetchling_test::AddText;
using fetchling_test::ErrorEvent;
using fetchling_test::ExpectedPart;
using fetchling_test::Part;
using fetchling_test::QueryGame;

// The start of the request's content type, up to the fixed 21 letters of the boundary; the part
// drawn for each form follows it. It is compared as a prefix.
constexpr char kBoundaryStart[] = "multipart/form-data; boundary=FetchlingFormBoundary";

// One form and what the server must read of it. `prepare` fills the form and writes the files it
// names into the folder; `parts` are expected in the order they go in the body, which need not be
// the order they were added.
struct FormCase {
  const char* what;
  std::function<void(QueryGame&, const fetchling_test::TempFolder&)> prepare;
  std::vector<ExpectedPart> parts;
  // What the object's condition must answer once the query is over. Text-only cases leave it
  // false.
  bool hadFile = false;
};

TEST(Form, TheServerReadsEveryPartAsSent) {
  // 8 + 70000 + 3 = 70011 bytes. The zeros would cut the content short wherever it was handled as
  // a C string, and the size and hash would then differ.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(70000, '\0') + "end";
  const std::vector<FormCase> cases = {
      {"text fields only",
       [](QueryGame& game, const fetchling_test::TempFolder&) {
         // The value has a line break followed by two dashes, as a delimiter line has, yet the
         // part must not end there. The same name is used again below: both fields must arrive, in
         // order, neither replacing the other.
         AddText(game, "greeting", "hello\r\n--not a boundary");
         AddText(game, "Empty", "");
         AddText(game, "greeting", "again");
       },
       {Part("greeting", {}, {}, "hello\r\n--not a boundary"), Part("Empty", {}, {}, ""),
        Part("greeting", {}, {}, "again")}},
      {"a file only: its own name, and the type of its extension",
       [&png](QueryGame& game, const fetchling_test::TempFolder& folder) {
         // Neither a file name nor a type is given, so they come from the path: "shot.png" without
         // its folder, and image/png for the extension.
         AddFile(game, "shot", folder.Write("shots/shot.png", png).string());
       },
       {Part("shot", "shot.png", "image/png", png)},
       true},
      {"POST parameters first, as the text fields a form body gave, then the fields in order",
       [](QueryGame& game, const fetchling_test::TempFolder& folder) {
         // Added before the parameters, but expected after them: parameters are put in front of
         // all fields.
         AddText(game, "title", "T");
         // The value is given plain here, so its '&' and '%' must survive the encoding and the
         // decoding. The parameter's name is expected in lower case, while a field name such as
         // "Empty" above keeps its capitals.
         game.AddEncodedItem(u"Motto", u"less is more & 100%");
         // This item is given already encoded and is decoded for the form: '+' becomes a space and
         // "%21" becomes '!', so the part reads "a b!".
         game.AddItem(u"plus", u"a+b%21");
         // The name and type given here win over what the path would yield, "slot1.bin" and its
         // extension's type.
         AddFile(game, "save", folder.Write("slot1.bin", "SAVE").string(), "save.dat",
                 "application/x-save");
       },
       {Part("motto", {}, {}, "less is more & 100%"), Part("plus", {}, {}, "a b!"),
        Part("title", {}, {}, "T"), Part("save", "save.dat", "application/x-save", "SAVE")},
       true},
      {"quotes and line breaks in names are escaped; other names go as UTF-8",
       [](QueryGame& game, const fetchling_test::TempFolder& folder) {
         // Unescaped, the quote would end the name and the line break would start a header of its
         // own. As %22, %0D and %0A they keep "X-Evil: 1" inside the quotes.
         AddText(game, "say \"hi\"\r\nX-Evil: 1", "v");
         // The field name's bytes above ASCII go unchanged. The file name holds two line breaks in
         // a row, which unescaped would make the blank line that ends a part's headers.
         AddFile(game, "f\xc3\xafle \xe2\x9c\x93", folder.Write("n.txt", "x").string(),
                 "a\"b\r\n\r\n.txt", "text/plain");
       },
       {Part("say %22hi%22%0D%0AX-Evil: 1", {}, {}, "v"),
        Part("f\xc3\xafle \xe2\x9c\x93", "a%22b%0D%0A%0D%0A.txt", "text/plain", "x")},
       true},
      {"empty files; an unknown extension is application/octet-stream",
       [](QueryGame& game, const fetchling_test::TempFolder& folder) {
         // An empty file is still a part, of size 0, and its type still comes from the extension.
         AddFile(game, "a", folder.Write("empty.txt", "").string());
         AddFile(game, "b", folder.Write("empty.zzz", "").string());
       },
       {Part("a", "empty.txt", "text/plain", ""),
        Part("b", "empty.zzz", "application/octet-stream", "")},
       true},
  };
  for (const FormCase& form : cases) {
    SCOPED_TRACE(form.what);
    // Each case has its own server, folder and game, so no field or error carries over. The folder
    // must outlive the run, because files are read as the request is sent.
    LoopbackServer server;
    fetchling_test::TempFolder folder;
    QueryGame game;
    form.prepare(game, folder);
    const fetchling_test::FormOutcome outcome = fetchling_test::RunForm(game, server);
    // A failure here leaves the whole test, later cases included, since without an answer the
    // checks below mean nothing.
    ASSERT_TRUE(outcome.completed) << testing::PrintToString(game.errors);
    EXPECT_TRUE(game.errors.empty()) << testing::PrintToString(game.errors);
    EXPECT_EQ(outcome.status, 200) << fetchling_test::Narrow(game.Text(kResponseContent));
    EXPECT_EQ(outcome.parts, fetchling_test::PartsJson(form.parts));
    EXPECT_EQ(outcome.contentLength, outcome.bytes) << "the length announced is the body's";
    EXPECT_EQ(outcome.requestType.rfind(kBoundaryStart, 0), 0u) << outcome.requestType;
    // `sizeof` counts the closing zero of the literal, hence the - 1. The 40 are the characters
    // drawn after the fixed start, so nothing may follow the boundary in the header.
    EXPECT_EQ(outcome.requestType.size(), sizeof kBoundaryStart - 1 + 40);
    EXPECT_EQ(game.Condition(kLastQueryHadFileUpload), form.hadFile);
  }
}

// One game runs three queries in a row: a form goes with the query it was prepared for, so the
// second needs its field added again and the third, with none added, goes without a content type.
TEST(Form, EachQueryHasABoundaryOfItsOwnAndTheNextQueryNoForm) {
  LoopbackServer server;
  QueryGame game;
  AddText(game, "a", "1");
  const std::string first = fetchling_test::RunForm(game, server).requestType;
  AddText(game, "a", "1");
  const std::string second = fetchling_test::RunForm(game, server).requestType;
  EXPECT_NE(first, second);
  game.Run(u"POST", server.Url("/echo"));
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // The last request is the plain POST; header names are looked up in lower case.
  EXPECT_EQ(server.Received().back().headers.count("content-type"), 0u);
  EXPECT_TRUE(game.errors.empty()) << testing::PrintToString(game.errors);
}

// The answer is held back so that the query is still running, and its progress can still be asked
// for, after the whole body has gone up.
TEST(Form, UploadProgressCountsTheWholeBody) {
  LoopbackServer server;
  fetchling::testing::Reply hold;
  hold.hold = true;
  server.Route("/held", fetchling::testing::Always(hold));
  fetchling_test::TempFolder folder;
  QueryGame game;
  AddText(game, "note", "n");
  AddFile(game, "blob", folder.Write("blob.bin", std::string(300000, 'b')).string());
  game.Run(u"POST", server.Url("/held"), u"up");
  // Received() may be empty until a request has come in, so the wait must precede front().
  ASSERT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
  const std::string length = server.Received().front().headers.at("content-length");
  EXPECT_EQ(server.Received().front().body.size(), std::stoul(length));
  // The file's 300000 bytes and two boundaries of 61 characters make 300122; the parts' headers
  // must take the length beyond that.
  EXPECT_GT(std::stoul(length), 300000u + 2 * 61) << "the parts' headers are in the body";
  // The count is polled because it reaches the total only as the game runs on. It must equal the
  // content length, not the file's 300000.
  EXPECT_TRUE(game.RunUntil([&] {
    return game.Integer(kRunningNumBytesUploaded, {std::u16string(u"up")}) ==
           static_cast<std::int32_t>(std::stoul(length));
  }));
  EXPECT_EQ(game.Number(kRunningPercentUploaded, {std::u16string(u"up")}), 100.0f);
  // With the answer held, the query is ended by cancelling it, so that none is left running.
  game.Cancel(u"up", 0);
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
}

// A refused field gives its error when it is added and leaves the form as it was: the field
// accepted earlier still goes, and sending adds no second error.
TEST(Form, FieldsThatCannotBeSentAreRefusedAtTheirAction) {
  fetchling_test::TempFolder folder;
  const std::string missing = (folder.Path() / "missing.png").string();
  const std::string cannotBeSent =
      "\" cannot be sent: it is missing, or not a regular file that "
      "can be read.";
  struct Refusal {
    const char* what;
    std::function<void(QueryGame&)> add;
    ErrorEvent error;
  };
  const std::vector<Refusal> refusals = {
      {"a blank text field name",
       [](QueryGame& game) { AddText(game, "", "v"); },
       {u"The field name cannot be blank.", u"Adding a multipart text field"}},
      {"a blank file field name",
       [&](QueryGame& game) { AddFile(game, "", folder.Write("f.txt", "f").string()); },
       {u"The field name cannot be blank.", u"Adding a multipart file field"}},
      {"a missing file",
       [&](QueryGame& game) { AddFile(game, "f", missing); },
       {fetchling_test::Wide("The file \"" + missing + cannotBeSent),
        u"Adding a multipart file field"}},
      {"a folder",
       [&](QueryGame& game) { AddFile(game, "f", folder.Path().string()); },
       {fetchling_test::Wide("The file \"" + folder.Path().string() + cannotBeSent),
        u"Adding a multipart file field"}},
      {"a content type that would end its header line",
       [&](QueryGame& game) {
         // A type with a line break is refused, whereas such a name is escaped: the type is
         // written outside quotes.
         AddFile(game, "f", folder.Write("g.txt", "g").string(), "", "text/plain\r\nX-Evil: 1");
       },
       {u"The content type holds a line break or another control character.",
        u"Adding a multipart file field"}},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    LoopbackServer server;
    QueryGame game;
    AddText(game, "kept", "k");
    refusal.add(game);
    // The query goes with the fields that were accepted.
    const fetchling_test::FormOutcome outcome = fetchling_test::RunForm(game, server);
    // The whole list is compared, so a further error, such as one from the query itself, fails the
    // case too.
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{refusal.error}));
    EXPECT_EQ(outcome.parts, fetchling_test::PartsJson({Part("kept", {}, {}, "k")}));
  }
}

// Whichever kind of body was set first stays; the second action is refused with an error, and the
// query still sends the first. Each of text, file and memory is tried before and after a form
// field.
TEST(Form, AFormAndABodyFromTextFileOrMemoryRefuseEachOther) {
  fetchling_test::TempFolder folder;
  const std::string file = folder.Write("body.txt", "file body").string();
  // The action is given just an address and a size, so this block has to live until the queries
  // are over.
  const fusion_host::GameMemory memory("memory body");
  const auto text = [](QueryGame& game) { game.SetBodyText(u"text body", u"text/plain"); };
  const auto fromFile = [&](QueryGame& game) { game.SetBodyFile(file, u"text/plain"); };
  const auto fromMemory = [&](QueryGame& game) {
    game.SetBodyMemory(memory.Address(), memory.Size(), u"text/plain");
  };
  const auto textField = [](QueryGame& game) { AddText(game, "f", "v"); };
  const auto fileField = [&](QueryGame& game) { AddFile(game, "f", file); };
  // The error when the form came first; `isSet` below is for the opposite order.
  const std::u16string isForm =
      u"The next request's body is a multipart form already; it cannot also be set from text, "
      u"a file or memory.";
  const std::u16string isSet =
      u"The next request's body content has already been set from text, a file or memory; a "
      u"multipart form field cannot join it.";
  struct Conflict {
    const char* what;
    std::function<void(QueryGame&)> first;
    std::function<void(QueryGame&)> second;
    ErrorEvent error;
    // Compared as a prefix, because a form's content type goes on with its boundary.
    const char* sentType;  // the start of the content type that went
  };
  const std::vector<Conflict> conflicts = {
      {"text, then a text field",
       text,
       textField,
       {isSet, u"Adding a multipart text field"},
       "text/plain"},
      {"a file, then a file field",
       fromFile,
       fileField,
       {isSet, u"Adding a multipart file field"},
       "text/plain"},
      {"memory, then a text field",
       fromMemory,
       textField,
       {isSet, u"Adding a multipart text field"},
       "text/plain"},
      {"a text field, then text",
       textField,
       text,
       {isForm, u"Setting content body from text"},
       "multipart/form-data"},
      {"a file field, then a file",
       fileField,
       fromFile,
       {isForm, u"Setting content body from file"},
       "multipart/form-data"},
      {"a text field, then memory",
       textField,
       fromMemory,
       {isForm, u"Setting content body from memory"},
       "multipart/form-data"},
  };
  for (const Conflict& conflict : conflicts) {
    SCOPED_TRACE(conflict.what);
    LoopbackServer server;
    QueryGame game;
    conflict.first(game);
    conflict.second(game);
    game.Run(u"POST", server.Url("/echo"));
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{conflict.error}));
    // An assertion that stops the test, since front() on an empty list would be undefined.
    ASSERT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(server.Received().front().headers.at("content-type").rfind(conflict.sentType, 0), 0u)
        << "the first body went, alone";
  }
}

// The file is 200000 bytes when its field is added and 1000 when it is sent. The announced length
// can no longer be met, and the text field behind it would move forward, so the query must end in
// an error.
TEST(Form, AFileThatShrankBeforeItWasSentFailsTheQuery) {
  LoopbackServer server;
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Write("shrinks.bin", std::string(200000, 's'));
  QueryGame game;
  AddFile(game, "f", path.string());
  AddText(game, "after", "a");
  // This must come after AddFile: cut earlier, the file would simply be a valid one of 1000 bytes.
  std::filesystem::resize_file(path, 1000);
  game.Run(u"POST", server.Url("/form"), u"form");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.completed.empty()) << "never a body whose parts moved against its length";
  ASSERT_FALSE(game.errors.empty());
  EXPECT_EQ(game.errors.front().action, fetchling_test::kRunning);
}

}  // namespace
