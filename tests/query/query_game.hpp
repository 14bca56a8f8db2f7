// A game with one object that runs queries against the loopback server: it calls the object's
// actions and expressions by number, as a game's events do, and records what the object raises.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fusion_host/instance.hpp"
#include "support/game.hpp"
#include "support/own_plugin.hpp"

namespace fetchling_test {

// ASCII or UTF-8 text as the host's UTF-16.
std::u16string Wide(std::string_view utf8);
std::string Narrow(std::u16string_view utf16);
// A query's name: `stem` and then `number`.
std::u16string Named(std::u16string_view stem, const std::string& number);

inline constexpr std::chrono::seconds kGenerous{30};
// The action description of every failure while a query runs.
inline constexpr char16_t kRunning[] = u"Running a query";

class QueryGame {
 public:
  explicit QueryGame(std::initializer_list<unsigned> checkedProperties = {});
  ~QueryGame();

  fusion_host::Instance& Object() { return *instance_; }

  void AddItem(std::u16string key, std::u16string value);
  void AddEncodedItem(std::u16string key, std::u16string value);
  void SetBodyText(std::u16string body, std::u16string contentType);
  void SetBodyFile(const std::string& path, std::u16string contentType);
  void SetBodyMemory(std::int32_t address, std::int32_t size, std::u16string contentType);
  void DownloadTo(const std::string& path);
  void Run(std::u16string method, const std::string& url, std::u16string name = u"");
  void Cancel(std::u16string prefix, std::int32_t deleteIncomplete);

  std::u16string Text(int expression, std::vector<fusion_host::Param> params = {});
  std::int32_t Integer(int expression, std::vector<fusion_host::Param> params = {});
  float Number(int expression, std::vector<fusion_host::Param> params = {});
  bool Condition(int condition, std::vector<fusion_host::Param> params = {});

  // Runs frames until `done` holds; false after `bound`.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kGenerous);
  // Runs frames until every query has been handed over and nothing is left in the queue.
  bool RunUntilNoQueryRuns(std::chrono::milliseconds bound = kGenerous);
  // Destroys the object; the game goes on without it.
  void Destroy();

  // "On error occurred", in order.
  std::vector<ErrorEvent> errors;
  // The name of the last query each time "On any query completed OK" was raised.
  std::vector<std::u16string> completed;
  // The name of the last query each time "On query with name prefix "" completed OK" was raised.
  std::vector<std::u16string> completedWithPrefix;

 private:
  std::unique_ptr<fusion_host::Instance> instance_;
};

}  // namespace fetchling_test
