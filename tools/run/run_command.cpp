// `fetchling run [METHOD] URL [options]`: one query, made as a game makes it. Each option is one
// of the object's actions, the query runs over frames at the game's pace, and what is printed is
// what the object hands over.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>

#include "fetchling/object_numbers.hpp"
#include "fusion_host/instance.hpp"
#include "shared/command_line.hpp"
#include "shared/commands.hpp"
#include "shared/editor_properties.hpp"
#include "shared/game_clock.hpp"
#include "shared/game_value.hpp"
#include "shared/loaded_plugin.hpp"
#include "shared/progress_bar.hpp"
#include "text/utf.hpp"

namespace fetchling::tools {
namespace {

using namespace object_numbers;  // the actions and expressions a query takes
using text::Utf8ToUtf16;

struct PreparingAction {
  int number;
  std::vector<fusion_host::Param> params;
};

struct RunSettings {
  std::string method = "GET";
  std::string url;
  std::string name;
  std::vector<PreparingAction> preparation;  // in the order given
  std::vector<std::size_t> bodies;           // the preparing actions that set a body
  std::optional<std::string> contentType;
  std::optional<std::chrono::milliseconds> cancelAfter;
  std::vector<std::string> properties;
  // The proxy action's address, user name and password, each when given.
  std::optional<std::string> proxy[3];
  bool quiet = false;
  bool include = false;                // the status line and headers before the body
  std::vector<std::string> jsonPaths;  // values printed instead of the body
  // The retry action's place among the preparing actions, its wait filled in once all is read.
  std::optional<std::size_t> retry;
  std::int32_t retryWait = 1000;
  int framesPerSecond = kGameFramesPerSecond;
  std::string plugin = DefaultPluginPath();
};

// Numbers the object checks itself, as it does a game's.
constexpr std::pair<long long, long long> kAnyInt32{std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()};

struct ErrorReport {
  std::string text;
  std::string action;
};

// "NAME=PATH[;filename=F][;type=T]", as curl's -F takes a file: action 26's four parameters,
// the file name and type empty when not given.
PreparingAction FileField(const std::string& value) {
  auto [name, rest] = SplitAssignment(value, "--file-field");
  std::string fileName;
  std::string type;
  // The last marker first, so that either order works.
  for (;;) {
    const std::size_t typeAt = rest.rfind(";type=");
    const std::size_t nameAt = rest.rfind(";filename=");
    if (typeAt == std::string::npos && nameAt == std::string::npos) break;
    const bool isType =
        nameAt == std::string::npos || (typeAt != std::string::npos && typeAt > nameAt);
    const std::size_t at = isType ? typeAt : nameAt;
    (isType ? type : fileName) = rest.substr(at + (isType ? 6 : 10));
    rest.erase(at);
  }
  return {kAddFormFileField,
          {Utf8ToUtf16(name), Utf8ToUtf16(rest), Utf8ToUtf16(fileName), Utf8ToUtf16(type)}};
}

RunSettings ReadSettings(const std::vector<std::string>& args) {
  RunSettings settings;
  const auto item = [&settings](int action, const std::string& option) {
    return [&settings, action, option](const std::string& value) {
      const auto [key, text] = SplitAssignment(value, option);
      settings.preparation.push_back({action, {Utf8ToUtf16(key), Utf8ToUtf16(text)}});
    };
  };
  // The content type is the body action's second parameter, filled in once all is read.
  const auto body = [&settings](int action) {
    return [&settings, action](const std::string& value) {
      settings.bodies.push_back(settings.preparation.size());
      settings.preparation.push_back({action, {Utf8ToUtf16(value), std::u16string()}});
    };
  };
  const auto header = [&settings](int action, const std::string& option) {
    return [&settings, action, option](const std::string& value) {
      const std::size_t colon = value.find(':');
      if (colon == std::string::npos)
        throw UsageError(option + " wants NAME:VALUE, not '" + value + "'");
      // "Name: value" as curl takes it: the blanks after the colon are not the value's.
      const std::size_t start = value.find_first_not_of(' ', colon + 1);
      settings.preparation.push_back(
          {action,
           {Utf8ToUtf16(value.substr(0, colon)),
            Utf8ToUtf16(start == std::string::npos ? "" : value.substr(start))}});
    };
  };
  std::vector<std::string> positional;
  ParseArguments(
      args,
      {{"--name", true, [&](const std::string& value) { settings.name = value; }},
       {"--param", true, item(kAddItem, "--param")},
       {"--param-encode", true, item(kAddEncodedItem, "--param-encode")},
       {"--body", true, body(kSetBodyText)},
       {"--body-file", true, body(kSetBodyFile)},
       {"--field", true, item(kAddFormTextField, "--field")},
       {"--file-field", true,
        [&](const std::string& value) { settings.preparation.push_back(FileField(value)); }},
       {"--content-type", true, [&](const std::string& value) { settings.contentType = value; }},
       {"--download", true,
        [&](const std::string& value) {
          settings.preparation.push_back({kDownloadTo, {Utf8ToUtf16(value)}});
        }},
       {"--cancel-after", true,
        [&](const std::string& value) {
          settings.cancelAfter =
              std::chrono::milliseconds(ParseInteger(value, "--cancel-after", 0, 86400000));
        }},
       {"--header", true, header(kAddRequestHeader, "--header")},
       {"--default-header", true, header(kSetDefaultHeader, "--default-header")},
       {"--timeout", true,
        [&](const std::string& value) {
          settings.preparation.push_back(
              {kSetTimeout,
               {static_cast<std::int32_t>(ParseInteger(value, "--timeout", 1, 86400))}});
        }},
       {"--max-redirects", true,
        [&](const std::string& value) {
          settings.preparation.push_back(
              {kSetMaxRedirects,
               {static_cast<std::int32_t>(ParseInteger(value, "--max-redirects", 0, 1000))}});
        }},
       {"--compressed", false,
        [&](const std::string&) {
          settings.preparation.push_back({kAcceptCompressed, {}});
        }},
       {"--resume", false,
        [&](const std::string&) {
          settings.preparation.push_back({kResumeDownload, {}});
        }},
       {"--retry", true,
        [&](const std::string& value) {
          // The object refuses a count out of its range, as it does a game's.
          settings.retry = settings.preparation.size();
          settings.preparation.push_back(
              {kRetryNextQuery,
               {static_cast<std::int32_t>(
                    ParseInteger(value, "--retry", kAnyInt32.first, kAnyInt32.second)),
                std::int32_t{0}}});
        }},
       {"--retry-wait", true,
        [&](const std::string& value) {
          settings.retryWait = static_cast<std::int32_t>(
              ParseInteger(value, "--retry-wait", kAnyInt32.first, kAnyInt32.second));
        }},
       {"--retry-any-method", false,
        [&](const std::string&) {
          settings.preparation.push_back({kRetryAnyMethod, {}});
        }},
       {"--only-if-changed", false,
        [&](const std::string&) {
          settings.preparation.push_back({kDownloadOnlyIfChanged, {}});
        }},
       {"-i", false, [&](const std::string&) { settings.include = true; }},
       {"--include", false, [&](const std::string&) { settings.include = true; }},
       {"--json", true, [&](const std::string& value) { settings.jsonPaths.push_back(value); }},
       {"--property", true,
        [&](const std::string& value) { settings.properties.push_back(value); }},
       {"--proxy", true, [&](const std::string& value) { settings.proxy[0] = value; }},
       {"--proxy-user", true, [&](const std::string& value) { settings.proxy[1] = value; }},
       {"--proxy-password", true, [&](const std::string& value) { settings.proxy[2] = value; }},
       {"--quiet", false, [&](const std::string&) { settings.quiet = true; }},
       FpsOption(settings.framesPerSecond),
       PluginOption(settings.plugin)},
      [&](const std::string& arg) { positional.push_back(arg); });

  // One action takes all three, before the query as the others; the object checks them.
  if (settings.proxy[0] || settings.proxy[1] || settings.proxy[2]) {
    std::vector<fusion_host::Param> params;
    for (const std::optional<std::string>& part : settings.proxy)
      params.emplace_back(Utf8ToUtf16(part.value_or("")));
    settings.preparation.push_back({kSetProxy, std::move(params)});
  }
  if (positional.empty() || positional.size() > 2)
    throw UsageError("give an address, and maybe a method before it");
  // A method is a plain word; with ':' or '/' in it the first argument is the address, and the
  // one after it has no place.
  if (positional.size() == 2 && positional[0].find_first_of(":/") != std::string::npos)
    throw UsageError("unexpected argument '" + positional[1] + "' after the address");
  settings.url = positional.back();
  if (positional.size() == 2) settings.method = positional.front();
  if (settings.contentType) {
    if (settings.bodies.empty()) throw UsageError("--content-type goes with --body or --body-file");
    for (const std::size_t body : settings.bodies) {
      settings.preparation[body].params[1] = Utf8ToUtf16(*settings.contentType);
    }
  }
  if (settings.retry) settings.preparation[*settings.retry].params[1] = settings.retryWait;
  return settings;
}

std::vector<unsigned> CheckedProperties(fusion_host::Plugin& plugin,
                                        const std::vector<std::string>& names) {
  if (names.empty()) return {};
  const std::vector<PropertyView> sheet = ReadProperties(plugin);
  std::vector<unsigned> checked;
  for (const std::string& name : names) {
    const std::optional<unsigned> index = FindProperty(sheet, name);
    if (!index) throw UsageError("the object has no property '" + name + "'");
    checked.push_back(*index);
  }
  return checked;
}

// Error texts made from the system's messages end with a line break of their own.
std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The status line and the headers one by one, as the object gives them, and the blank line
// before the body.
std::string StatusAndHeaders(fusion_host::Instance& object) {
  std::string text = "HTTP " + std::to_string(object.Expression(kResponseStatusCode).integer);
  const std::string reason = TextOf(object.Expression(kResponseStatusText));
  if (!reason.empty()) text += " " + reason;
  text += "\r\n";
  const std::int32_t count = object.Expression(kResponseHeaderCount).integer;
  for (std::int32_t i = 0; i < count; ++i) {
    text += TextOf(object.Expression(kResponseHeaderName, {i})) + ": " +
            TextOf(object.Expression(kResponseHeaderValue, {i})) + "\r\n";
  }
  return text + "\r\n";
}

// The value at each path of the response's JSON, a line each.
std::string JsonValues(fusion_host::Instance& object, const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    text += TextOf(object.Expression(kJsonText, {Utf8ToUtf16(path)})) + "\n";
  }
  return text;
}

// What the object handed over for the last query, on stdout. Returns whether the output ends
// a line, so that what stderr says next starts on a line of its own.
bool PrintResponse(fusion_host::Instance& object, const RunSettings& settings, bool completed) {
  std::string text;
  // A response that arrived has its head printed, also when the game was told of an error.
  if (settings.include && object.Expression(kResponseStatusCode).integer != 0) {
    text = StatusAndHeaders(object);
  }
  if (completed && !settings.jsonPaths.empty()) {
    text += JsonValues(object, settings.jsonPaths);
  } else if (completed && object.Expression(kResponseNotModified).integer == 1) {
    text += "not modified: kept " + TextOf(object.Expression(kResponseDownloadToPath)) + "\n";
  } else if (completed && object.Condition(kLastQueryHadFileDownload)) {
    text += "saved " + std::to_string(object.Expression(kResponseSizeInBytes).integer) +
            " bytes to " + TextOf(object.Expression(kResponseDownloadToPath)) + "\n";
  } else if (completed) {
    text += TextOf(object.Expression(kResponseContent));
  }
  std::cout << text;
  std::cout.flush();
  return text.empty() || text.back() == '\n';
}

void PrintErrors(const std::vector<ErrorReport>& errors) {
  for (const ErrorReport& error : errors) {
    std::cerr << "error: " << WithoutLineEnd(error.text) << "\n  while: " << error.action << "\n";
  }
}

// Frames until the object has handed over every event it holds: errors reported by actions
// reach the game on a frame, as events.
void HandOverEvents(fusion_host::Instance& object, GameClock& clock) {
  do {
    clock.NextFrame();
    object.Frame();
  } while (!object.Paused());
}

}  // namespace

int RunCommand(const std::vector<std::string>& args) {
  const RunSettings settings = ReadSettings(args);
  const std::unique_ptr<fusion_host::Plugin> plugin = LoadPlugin(settings.plugin);
  fusion_host::Instance object(
      *plugin, fusion_host::MakeEditData(plugin->Infos().editDataSize,
                                         CheckedProperties(*plugin, settings.properties)));

  std::vector<ErrorReport> errors;
  bool completed = false;
  object.OnEvent(kOnErrorOccurred, {}, [&errors](fusion_host::Instance& self) {
    errors.push_back({TextOf(self.Expression(kErrorText)), TextOf(self.Expression(kErrorAction))});
  });
  object.OnEvent(kOnAnyQueryCompleted, {},
                 [&completed](fusion_host::Instance&) { completed = true; });

  GameClock clock(settings.framesPerSecond);
  for (const PreparingAction& action : settings.preparation)
    object.Action(action.number, action.params);
  // A query whose preparation failed would go out other than asked (a body left empty).
  HandOverEvents(object, clock);
  if (!errors.empty()) {
    PrintErrors(errors);
    std::cerr << "the query was not run\n";
    return 1;
  }
  const std::u16string name = Utf8ToUtf16(settings.name);
  object.Action(kRunQuery, {Utf8ToUtf16(settings.method), Utf8ToUtf16(settings.url), name});

  ProgressBar bar(!settings.quiet);
  const auto started = std::chrono::steady_clock::now();
  bool cancelled = false;
  // Until the object has handed over the query and has nothing more to hand over.
  while (!object.Paused() ||
         object.Expression(kRunningTotalQueries, {std::u16string()}).integer != 0) {
    clock.NextFrame();
    object.Frame();
    if (settings.cancelAfter && !cancelled &&
        std::chrono::steady_clock::now() - started >= *settings.cancelAfter) {
      object.Action(kCancelQueries, {name, std::int32_t{1}});
      cancelled = true;
    }
    if (bar.Live()) {
      if (const std::optional<Progress> progress = ReadProgress(object, name)) bar.Show(*progress);
    }
  }
  bar.Clear();

  // A body without a final line end gets one on a terminal, where the shell's prompt would stick
  // to it, and before error lines (stdout and stderr are often the same); a pipe or a file gets
  // the body as it came.
  const bool endsLine = PrintResponse(object, settings, completed);
  // What the JSON expressions reported reaches the game on the next frames.
  HandOverEvents(object, clock);
  if (!endsLine && (!errors.empty() || isatty(STDOUT_FILENO) == 1)) {
    std::cout << "\n";
    std::cout.flush();
  }
  PrintErrors(errors);
  if (!completed && errors.empty()) std::cerr << "the query was cancelled\n";
  return completed && errors.empty() ? 0 : 1;
}

}  // namespace fetchling::tools
