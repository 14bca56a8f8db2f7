// A scripted game for `fetchling play`, read from JSON and checked against the object before
// anything runs:
//   {"title": TEXT, "properties": [INDEX...], "on": {CONDITION: HANDLER...}, "steps": [STEP...]}
// Steps: {"action"|"condition"|"expression": N, "params": [...]}, {"frames": K},
// {"wait": C, "timeout_ms": T, "progress": PREFIX}, {"destroy": true},
// {"create": {"properties": [INDEX...]}}. A handler is a list of action, condition and
// expression steps, possibly ending with {"destroy": true}, {"params": [...], "then": [...]} for a
// condition with parameters, or a list of such objects. Parameters are numbers, texts (with ${NAME}
// filled in), null (a text the host fails to supply) or {"memory": TEXT} (the address of those
// bytes in the game's memory).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "fusion_host/params.hpp"
#include "shared/ace_catalog.hpp"

namespace fetchling::tools {

struct MemoryText {
  std::string bytes;
};

using ScriptParam =
    std::variant<std::int32_t, float, std::string, fusion_host::NullText, MemoryText>;

struct CallStep {
  AceKind kind = AceKind::Action;
  int number = 0;
  std::vector<ScriptParam> params;
};
struct FramesStep {
  std::uint64_t count = 0;
};
struct WaitStep {
  int condition = 0;
  std::chrono::milliseconds timeout{0};
  std::optional<std::string> progressPrefix;  // show how far these queries have got meanwhile
};
struct DestroyStep {};
struct CreateStep {
  std::vector<unsigned> properties;
};
using Step = std::variant<CallStep, FramesStep, WaitStep, DestroyStep, CreateStep>;

struct Handler {
  int condition = 0;
  std::vector<ScriptParam> params;
  std::vector<CallStep> steps;
  bool destroys = false;  // then destroys the object, as a game may from the object's own event
};

struct Script {
  std::string title;
  std::vector<unsigned> properties;
  std::vector<Handler> handlers;
  std::vector<Step> steps;
};

// A script that cannot be played; the message names the place ("step 3: ...").
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::chrono::milliseconds kDefaultWaitTimeout{30000};

// Reads `json` and checks every step against `catalog` and the object's `propertyCount`;
// `variables` fill in ${NAME} in texts. Throws ScriptError.
Script ReadScript(const std::string& json, const AceCatalog& catalog, unsigned propertyCount,
                  const std::map<std::string, std::string>& variables);

}  // namespace fetchling::tools
