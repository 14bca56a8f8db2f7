/*
 * Passes a test's calls on to one host object and keeps what that object raises. The constructor
 * creates the object from its edit data and hooks up handlers that fill `errors`, `completed` and
 * `completedWithPrefix`. A test then sets items, a body or a download path, calls `Run`, and runs
 * frames until its condition holds; after that it reads the lists and the expressions. Paths, URLs
 * and number suffixes arrive as UTF-8 and are widened here, while names, methods and body text are
 * UTF-16 already.
 */
#include "query/query_game.hpp"

#include "support/own_plugin.hpp"
#include "text/utf.hpp"

namespace fetchling_test {

std::u16string Wide(std::string_view utf8) {
  return fetchling::text::Utf8ToUtf16(utf8);
}

std::string Narrow(std::u16string_view utf16) {
  return fetchling::text::Utf16ToUtf8(utf16);
}

// Appended, since GCC 12 for 32-bit Windows takes the insert of `u"stem" + text` for an
// overlapping copy and refuses it.
std::u16string Named(std::u16string_view stem, const std::string& number) {
  std::u16string name(stem);
  name += Wide(number);
  return name;
}

QueryGame::QueryGame(std::initializer_list<unsigned> checkedProperties) {
  fusion_host::Plugin& plugin = OwnPlugin();
  instance_ = std::make_unique<fusion_host::Instance>(
      plugin, fusion_host::MakeEditData(plugin.Infos().editDataSize, checkedProperties));
  // The handlers write into this object's lists through `this`. They stay valid because the class
  // can be neither copied nor moved, and because `instance_` is declared after the lists and so is
  // destroyed before them.
  RecordErrors(*instance_, errors);
  instance_->OnEvent(kOnAnyQueryCompleted, {}, [this](fusion_host::Instance& self) {
    // Read inside the handler: the expression tells of the last query, so a later completion would
    // give another name.
    completed.push_back(TextOf(self.Expression(kQueryName)));
  });
  instance_->OnEvent(kOnQueryWithPrefixCompleted, {std::u16string()},
                     [this](fusion_host::Instance& self) {
                       completedWithPrefix.push_back(TextOf(self.Expression(kQueryName)));
                     });
}

QueryGame::~QueryGame() = default;

void QueryGame::AddItem(std::u16string key, std::u16string value) {
  instance_->Action(kAddItem, {std::move(key), std::move(value)});
}

void QueryGame::AddEncodedItem(std::u16string key, std::u16string value) {
  instance_->Action(kAddEncodedItem, {std::move(key), std::move(value)});
}

void QueryGame::SetBodyText(std::u16string body, std::u16string contentType) {
  instance_->Action(kSetBodyText, {std::move(body), std::move(contentType)});
}

void QueryGame::SetBodyFile(const std::string& path, std::u16string contentType) {
  instance_->Action(kSetBodyFile, {Wide(path), std::move(contentType)});
}

void QueryGame::SetBodyMemory(std::int32_t address, std::int32_t size, std::u16string contentType) {
  instance_->Action(kSetBodyMemory, {address, size, std::move(contentType)});
}

void QueryGame::DownloadTo(const std::string& path) {
  instance_->Action(kDownloadTo, {Wide(path)});
}

void QueryGame::Run(std::u16string method, const std::string& url, std::u16string name) {
  instance_->Action(kRunQuery, {std::move(method), Wide(url), std::move(name)});
}

void QueryGame::Cancel(std::u16string prefix, std::int32_t deleteIncomplete) {
  instance_->Action(kCancelQueries, {std::move(prefix), deleteIncomplete});
}

std::u16string QueryGame::Text(int expression, std::vector<fusion_host::Param> params) {
  return TextOf(instance_->Expression(expression, std::move(params)));
}

std::int32_t QueryGame::Integer(int expression, std::vector<fusion_host::Param> params) {
  // Takes the integer member of the result as it stands, without a check of its kind, so
  // `expression` must be one that yields an integer. `Number` does the same with the float.
  return instance_->Expression(expression, std::move(params)).integer;
}

float QueryGame::Number(int expression, std::vector<fusion_host::Param> params) {
  return instance_->Expression(expression, std::move(params)).number;
}

bool QueryGame::Condition(int condition, std::vector<fusion_host::Param> params) {
  return instance_->Condition(condition, std::move(params));
}

bool QueryGame::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  return instance_->RunFramesUntil(done, bound);
}

bool QueryGame::RunUntilNoQueryRuns(std::chrono::milliseconds bound) {
  return RunUntil(
      [this] {
        // Both halves are needed: the count, with the empty prefix that fits any name, covers the
        // queries still running, and the pause covers results still queued for the game. It looks
        // at the present moment, so start the queries before waiting.
        return instance_->Paused() && Integer(kRunningTotalQueries, {std::u16string()}) == 0;
      },
      bound);
}

void QueryGame::Destroy() {
  // `instance_` is not reset, so the wrapper and the recorded lists outlive the object.
  instance_->Destroy();
}

}  // namespace fetchling_test
