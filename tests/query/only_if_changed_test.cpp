// Downloads only when changed: the validator of the file a download wrote is kept beside it
// (TARGET.etag) and sent with the next such download, which a 304 completes with the file
// untouched. The side file speaks only for the bytes the target holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::QueryGame;
using fetchling_test::ReadFile;

// Downloads go through a Patcher, which joins a target in a fresh folder to a loopback server
// answering from a ServedFile. A case first sets the scene by earlier downloads, by edits to the
// files on disk or by a change to the ServedFile. Patcher::Download then runs one query and
// returns an Outcome: what the game read, and which conditional headers the server received. The
// tests compare that with the target's bytes and with the validator line in the side file. The
// server's handler and the test share the ServedFile's state, so a mutex guards it.
const std::string kVersion1 = fetchling::testing::DeterministicBytes(1, 0, 300000);
// Another length as well as other bytes, 310000 against 300000, so neither version can pass for
// the other.
const std::string kVersion2 = fetchling::testing::DeterministicBytes(2, 0, 310000);
// ServedFile compares dates as text, so the library has to send back these very characters to get
// a 304.
constexpr char kDate[] = "Wed, 21 Oct 2026 07:28:00 GMT";

// Replaces what the file held. Binary mode keeps line ends as given, and the temporary stream
// closes at the end of the statement, so the bytes are in place before the caller goes on.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Tells a header that was not sent (nothing) from one sent with an empty value.
std::optional<std::string> Header(const ReceivedRequest& request, const char* name) {
  const auto found = request.headers.find(name);
  if (found == request.headers.end()) return std::nullopt;
  return found->second;
}

// The server's file, which a test changes between downloads: answers If-None-Match and
// If-Modified-Since with 304, and "Range: bytes=N-" (under If-Range) with the rest.
class ServedFile {
 public:
  // The defaults describe an unchanged server: version 1 with both validators, answered in full. A
  // test names just the fields that differ.
  struct State {
    std::string body = kVersion1;
    std::optional<std::string> etag = "\"v1\"";
    std::optional<std::string> lastModified = kDate;
    int status = 200;
    std::optional<std::uint64_t> resetAfter;
  };

  // Runs the change under the lock, so a request sees the fields of one change together, such as a
  // new body with its new ETag. The mutex is not recursive: the function passed in must not call
  // Change again.
  void Change(const std::function<void(State&)>& change) {
    const std::lock_guard<std::mutex> guard(mutex_);
    change(state_);
  }

  Reply operator()(const ReceivedRequest& request) {
    const std::lock_guard<std::mutex> guard(mutex_);
    Reply reply;
    reply.contentType = "application/octet-stream";
    // Added before the answer is chosen, so a 304, a 416 or a 500 carries the validators too.
    for (const auto& [name, value] :
         {std::pair{"ETag", state_.etag}, std::pair{"Last-Modified", state_.lastModified}}) {
      if (value) reply.extraHeaders.emplace_back(name, *value);
    }
    const std::optional<std::string> ifNoneMatch = Header(request, "if-none-match");
    const std::optional<std::string> ifModifiedSince = Header(request, "if-modified-since");
    // If-None-Match decides alone when it is present, and the date counts only without it. The
    // test that If-Modified-Since exists is needed because two empty optionals compare equal: a
    // plain request to a server without a date would otherwise be answered with 304.
    const bool unchanged = ifNoneMatch ? ifNoneMatch == state_.etag
                                       : ifModifiedSince && ifModifiedSince == state_.lastModified;
    if (unchanged) {
      reply.status = 304;
      return reply;
    }
    reply.status = state_.status;
    reply.resetAfter = state_.resetAfter;
    reply.body = state_.body;
    const std::optional<std::string> range = Header(request, "range");
    const std::optional<std::string> ifRange = Header(request, "if-range");
    // The whole body goes out when no range is asked for, or when If-Range names neither current
    // validator. A range without If-Range is honoured whatever file the part came from.
    if (!range || (ifRange && ifRange != state_.etag && ifRange != state_.lastModified)) {
      return reply;
    }
    // For "bytes=120000-" the text after the prefix is "120000-", and stoull stops at the dash,
    // giving 120000.
    const std::uint64_t from = std::stoull(range->substr(std::string("bytes=").size()));
    const std::string total = std::to_string(state_.body.size());
    if (from >= state_.body.size()) {
      reply.status = 416;
      reply.body.clear();
      reply.extraHeaders.emplace_back("Content-Range", "bytes */" + total);
      return reply;
    }
    reply.status = 206;
    reply.body = state_.body.substr(from);
    // The last position is inclusive, hence the size less one: from 120000 of 300000 bytes this
    // gives "bytes 120000-299999/300000".
    reply.extraHeaders.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                         std::to_string(state_.body.size() - 1) +
                                                         "/" + total);
    return reply;
  }

 private:
  std::mutex mutex_;
  State state_;
};

struct Outcome {
  bool failed = false;
  std::int32_t notModified = 0;
  std::int32_t status = 0;
  std::int32_t size = 0;
  // What the download's request carried.
  std::optional<std::string> ifNoneMatch;
  std::optional<std::string> ifModifiedSince;
  std::optional<std::string> range;
};

struct DownloadOptions {
  bool onlyIfChanged = true;
  bool resume = false;
  std::u16string gameIfNoneMatch;  // the game's own header, by action 9; empty: none
};

// A target in a fresh folder, and the server of its file.
class Patcher {
 public:
  Patcher() {
    // ServedFile holds a mutex and cannot be copied, so the handler takes a copy of the shared
    // pointer, which also keeps the file alive as long as the handler.
    server.Route("/file",
                 [file = file](const ReceivedRequest& request) { return (*file)(request); });
  }

  // Runs one download in a QueryGame of its own, like a new start of the game, so what is known of
  // an earlier download has to come from the disk. The server and the folder stay the same between
  // calls.
  Outcome Download(const DownloadOptions& options = {}) {
    const std::size_t before = server.Received().size();
    QueryGame game;
    if (!options.gameIfNoneMatch.empty()) {
      game.Object().Action(fetchling_test::kAddRequestHeader,
                           {std::u16string(u"If-None-Match"), options.gameIfNoneMatch});
    }
    game.DownloadTo(target.string());
    if (options.onlyIfChanged) game.Object().Action(fetchling_test::kDownloadOnlyIfChanged, {});
    if (options.resume) game.Object().Action(fetchling_test::kResumeDownload, {});
    game.Run(u"GET", server.Url("/file"), u"patch");
    EXPECT_TRUE(game.RunUntilNoQueryRuns());
    Outcome outcome;
    outcome.failed = !game.errors.empty();
    // Failure means an error event. A 304 and a 500 both count as completed, with their status
    // left for the caller to check.
    EXPECT_EQ(game.completed.size(), outcome.failed ? 0u : 1u);
    outcome.notModified = game.Integer(fetchling_test::kResponseNotModified);
    outcome.status = game.Integer(fetchling_test::kResponseStatusCode);
    outcome.size = game.Integer(fetchling_test::kResponseSizeInBytes);
    const std::vector<ReceivedRequest> received = server.Received();
    // Exactly one new request, so a silent second attempt without the condition would show.
    EXPECT_EQ(received.size(), before + 1);
    // EXPECT does not stop the function, so this keeps back() away from an empty list.
    if (received.size() == before + 1) {
      outcome.ifNoneMatch = Header(received.back(), "if-none-match");
      outcome.ifModifiedSince = Header(received.back(), "if-modified-since");
      outcome.range = Header(received.back(), "range");
    }
    return outcome;
  }

  std::filesystem::path SideFile() const { return target.string() + ".etag"; }
  // The side file's validator line; nothing when there is no side file.
  std::optional<std::string> KeptValidator() const {
    if (!std::filesystem::exists(SideFile())) return std::nullopt;
    std::ifstream in(SideFile(), std::ios::binary);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    EXPECT_EQ(lines.size(), 4u);
    // The check above lets the function go on, so this return prevents indexing past the end. Its
    // text matches no expected validator, and the caller's comparison fails as well.
    if (lines.size() != 4) return "(not 4 lines)";
    EXPECT_EQ(lines[0], "fetchling validator 1");
    EXPECT_EQ(lines[1], "size " + std::to_string(std::filesystem::file_size(target)))
        << "the size of the target it speaks for";
    // Holds the kind and the value, such as: etag "v1". The third line is not checked here.
    return lines[3];
  }

  // Declared first because the target's path is built from it. Destruction goes the other way, so
  // the server is gone before the folder is.
  fetchling_test::TempFolder folder;
  const std::filesystem::path target = folder.Path() / "level.pak";
  std::shared_ptr<ServedFile> file = std::make_shared<ServedFile>();
  LoopbackServer server;
};

const std::optional<std::string> kNone;
const std::string kETag1 = "etag \"v1\"";

TEST(OnlyIfChanged, AsksTheServerWhetherTheTargetChanged) {
  using State = ServedFile::State;
  const struct {
    const char* what;
    std::function<void(Patcher&)> before;
    const char16_t* gameIfNoneMatch;  // the game's own If-None-Match, or none
    bool failed;
    std::optional<std::string> ifNoneMatch;
    std::optional<std::string> ifModifiedSince;
    // Stays 0 where the game's own If-None-Match earns the 304: that answer is not reported as an
    // unchanged download.
    std::int32_t notModified;
    // The bytes expected afterwards, empty where the download leaves no target.
    std::string target;
    std::optional<std::string> kept;  // the side file's validator line afterwards
  } cases[] = {
      {"the first download: fetched whole, its ETag kept", [](Patcher&) {}, nullptr, false, kNone,
       kNone, 0, kVersion1, kETag1},
      {"unchanged: 304, and the target is left as it was", [](Patcher& p) { p.Download(); },
       nullptr, false, "\"v1\"", kNone, 1, kVersion1, kETag1},
      {"changed on the server: the new file, and its ETag kept",
       [](Patcher& p) {
         p.Download();
         p.file->Change([](State& s) {
           s.body = kVersion2;
           s.etag = "\"v2\"";
         });
       },
       nullptr, false, "\"v1\"", kNone, 0, kVersion2, "etag \"v2\""},
      {"no ETag: the Last-Modified date is kept and sent",
       [](Patcher& p) {
         // Removed before the first download, so that the date is what gets kept, and the second
         // download sends it as If-Modified-Since.
         p.file->Change([](State& s) { s.etag.reset(); });
         p.Download();
       },
       nullptr, false, kNone, kDate, 1, kVersion1, std::string("last-modified ") + kDate},
      {"a target changed by hand (another size) is fetched again",
       [](Patcher& p) {
         p.Download();
         // Six bytes, where the side file recorded 300000.
         WriteFile(p.target, "edited");
       },
       nullptr, false, kNone, kNone, 0, kVersion1, kETag1},
      {"a target touched by hand (the same size, another time) is fetched again",
       [](Patcher& p) {
         p.Download();
         // The bytes and the size stay as they were. An hour is far more than the coarseness of a
         // file system's time stamps, so the change cannot be rounded away.
         std::filesystem::last_write_time(
             p.target, std::filesystem::last_write_time(p.target) - std::chrono::hours(1));
       },
       nullptr, false, kNone, kNone, 0, kVersion1, kETag1},
      {"a deleted target is fetched again",
       [](Patcher& p) {
         p.Download();
         std::filesystem::remove(p.target);
       },
       nullptr, false, kNone, kNone, 0, kVersion1, kETag1},
      {"a side file that is not one is ignored and replaced",
       [](Patcher& p) {
         p.Download();
         // The first line is right, but the size is no number and two lines are missing, so
         // recognising the heading alone is not enough to refuse it.
         WriteFile(p.SideFile(), "fetchling validator 1\nsize x\n");
       },
       nullptr, false, kNone, kNone, 0, kVersion1, kETag1},
      {"a download without the action forgets the validator",
       [](Patcher& p) {
         p.Download();
         DownloadOptions plain;
         plain.onlyIfChanged = false;
         // The second download, without the action, removes the side file. The third, run by the
         // loop, then has no validator to send, though the target is still the one the server has.
         p.Download(plain);
         EXPECT_FALSE(std::filesystem::exists(p.SideFile()));
       },
       nullptr, false, kNone, kNone, 0, kVersion1, kETag1},
      {"a server that gives no validator: nothing kept",
       [](Patcher& p) {
         p.file->Change([](State& s) {
           s.etag.reset();
           // The date has to go as well, or it would be kept in place of the ETag.
           s.lastModified.reset();
         });
         p.Download();
       },
       nullptr, false, kNone, kNone, 0, kVersion1, kNone},
      {"the kept validator replaces the game's own If-None-Match", [](Patcher& p) { p.Download(); },
       u"\"game\"", false, "\"v1\"", kNone, 1, kVersion1, kETag1},
      {"without a kept validator the game's own If-None-Match goes", [](Patcher&) {}, u"\"v1\"",
       false, "\"v1\"", kNone, 0, "", kNone},
      {"an error status leaves the target and its validator",
       [](Patcher& p) {
         p.Download();
         p.file->Change([](State& s) {
           // ServedFile compares validators before it looks at the status, so with the old ETag
           // the answer would be a 304 and the 500 would never be sent.
           s.etag = "\"v2\"";
           s.status = 500;
         });
       },
       nullptr, false, "\"v1\"", kNone, 0, kVersion1, kETag1},
      {"a body that breaks off leaves the target and its validator",
       [](Patcher& p) {
         p.Download();
         p.file->Change([](State& s) {
           s.body = kVersion2;
           // With a new ETag the kept one no longer matches, so a body is sent at all and can
           // break off, here early in its 310000 bytes.
           s.etag = "\"v2\"";
           s.resetAfter = 1000;
         });
       },
       nullptr, true, "\"v1\"", kNone, 0, kVersion1, kETag1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Patcher patcher;
    c.before(patcher);
    // Taken after the scene is set and before the download under test, so the time stamp compared
    // below is the one this download had to leave alone.
    const bool existed = std::filesystem::exists(patcher.target);
    const std::filesystem::file_time_type stamp =
        existed ? std::filesystem::last_write_time(patcher.target)
                : std::filesystem::file_time_type();
    DownloadOptions options;
    if (c.gameIfNoneMatch != nullptr) options.gameIfNoneMatch = c.gameIfNoneMatch;
    const Outcome outcome = patcher.Download(options);
    EXPECT_EQ(outcome.failed, c.failed);
    EXPECT_EQ(outcome.ifNoneMatch, c.ifNoneMatch);
    EXPECT_EQ(outcome.ifModifiedSince, c.ifModifiedSince);
    EXPECT_EQ(outcome.notModified, c.notModified);
    // EXPECT_TRUE on the comparison, since EXPECT_EQ would print hundreds of thousands of bytes on
    // a failure.
    EXPECT_TRUE(ReadFile(patcher.target) == c.target);
    EXPECT_EQ(patcher.KeptValidator(), c.kept);
    if (c.notModified == 1) {
      EXPECT_EQ(outcome.status, 304);
      EXPECT_EQ(outcome.size, 0) << "nothing was written";
      EXPECT_TRUE(existed && std::filesystem::last_write_time(patcher.target) == stamp)
          << "the target was not touched";
    }
  }
}

TEST(OnlyIfChanged, CombinesWithResumableDownloads) {
  // The first 120000 of 300000 bytes, so resuming has to ask for "bytes=120000-".
  const std::string part = kVersion1.substr(0, 120000);
  // Leaves the files of a download that broke off: the part, and beside it the validator of the
  // file it belongs to. That validator is the bare header value, without the "etag" word of the
  // side file. Given none, the part's origin stays unknown.
  const auto writePart = [](Patcher& p, const std::string& bytes,
                            const std::optional<std::string>& validator) {
    WriteFile(p.target.string() + ".part", bytes);
    if (validator) WriteFile(p.target.string() + ".part.validator", *validator);
  };
  const struct {
    const char* what;
    std::function<void(Patcher&)> before;
    bool failed;
    std::optional<std::string> ifNoneMatch;
    std::optional<std::string> range;
    std::int32_t notModified;
    std::string target;
    std::optional<std::string> kept;
    bool partLeft;
  } cases[] = {
      {"a part from an earlier run is completed, and the whole file vouched for",
       [&](Patcher& p) { writePart(p, part, "\"v1\""); }, false, kNone, "bytes=120000-", 0,
       kVersion1, kETag1, false},
      {"a part whose file nobody named is completed, but not vouched for",
       [&](Patcher& p) { writePart(p, part, kNone); }, false, kNone, "bytes=120000-", 0, kVersion1,
       kNone, false},
      {"a part that was whole already (416) is not vouched for",
       [&](Patcher& p) { writePart(p, kVersion1, "\"v1\""); }, false, kNone, "bytes=300000-", 0,
       kVersion1, kNone, false},
      {"an unchanged target beside a part of another file: 304, both kept",
       [&](Patcher& p) {
         p.Download();
         // The part has 25 bytes, hence "bytes=25-". Both conditions go out together, and the
         // server looks at If-None-Match first: the target is still its version 1, so it answers
         // 304 and the part stays for later.
         writePart(p, "the start of a newer file", "\"v2\"");
       },
       false, "\"v1\"", "bytes=25-", 1, kVersion1, kETag1, true},
      {"a changed file whose download breaks off: the target and its validator stay",
       [](Patcher& p) {
         p.Download();
         // The first download left no part, so no range is sent. The second breaks off and leaves
         // one, while the target still holds version 1.
         p.file->Change([](ServedFile::State& s) {
           s.body = kVersion2;
           s.etag = "\"v2\"";
           s.resetAfter = 1000;
         });
       },
       true, "\"v1\"", kNone, 0, kVersion1, kETag1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Patcher patcher;
    c.before(patcher);
    DownloadOptions options;
    // onlyIfChanged is on by default, so both actions apply to this download.
    options.resume = true;
    const Outcome outcome = patcher.Download(options);
    EXPECT_EQ(outcome.failed, c.failed);
    EXPECT_EQ(outcome.ifNoneMatch, c.ifNoneMatch);
    EXPECT_EQ(outcome.range, c.range);
    EXPECT_EQ(outcome.notModified, c.notModified);
    EXPECT_TRUE(ReadFile(patcher.target) == c.target);
    EXPECT_EQ(patcher.KeptValidator(), c.kept);
    // The part is gone once it has become the target, and stays after a 304 or a download that
    // broke off.
    EXPECT_EQ(std::filesystem::exists(patcher.target.string() + ".part"), c.partLeft);
  }
}

}  // namespace
