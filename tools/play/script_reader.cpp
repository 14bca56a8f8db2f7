// Reading a script: json-parser's tree, walked once, every fault thrown as a ScriptError that
// names the step. Nothing is run until the whole script has been read.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "play/script.hpp"
#include "play/script_json.hpp"

namespace fetchling::tools {
namespace {

using script_json::ArrayIn;
using script_json::Described;
using script_json::Fail;
using script_json::IntegerIn;
using script_json::Json;
using script_json::Member;
using script_json::OnlyMembers;
using script_json::TextOf;

// Gives "1 parameter" but "0 parameters" and "2 parameters"; it only adds an s, so the noun must
// form its plural that way.
std::string Plural(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Turns the tree into a Script and checks it on the way down. The `where` text grows with the
// depth, for example to "\"on\" 3[1], step 0", so that a fault names its exact place. The methods
// are const; the one thing that changes from step to step, whether an object exists, is passed
// along as `alive`.
class ScriptReader {
 public:
  ScriptReader(const AceCatalog& catalog, unsigned propertyCount,
               const std::map<std::string, std::string>& variables)
      : catalog_(catalog), propertyCount_(propertyCount), variables_(variables) {}

  Script Read(const Json& root) const {
    if (root.type != json_object) Fail("", "a script is a JSON object");
    OnlyMembers(root, {"title", "properties", "on", "steps"}, "the script");
    Script script;
    if (const Json* title = Member(root, "title")) {
      if (title->type != json_string) Fail("\"title\"", "must be a text");
      script.title = TextOf(*title);
    }
    script.properties = Properties(Member(root, "properties"), "\"properties\"");
    if (const Json* on = Member(root, "on")) script.handlers = Handlers(*on);
    // Only "steps" is required: Member gives null for a missing list and ArrayIn refuses it, while
    // a missing title, properties or "on" leaves that part of the script empty.
    const Json& steps = ArrayIn(Member(root, "steps"), "the script", "\"steps\"");
    bool alive = true;  // the object is created when the game starts
    for (unsigned i = 0; i < steps.u.array.length; ++i) {
      script.steps.push_back(
          ReadStep(*steps.u.array.values[i], "step " + std::to_string(i), alive));
    }
    return script;
  }

 private:
  std::vector<unsigned> Properties(const Json* list, const std::string& where) const {
    std::vector<unsigned> properties;
    if (list == nullptr) return properties;
    const Json& items = ArrayIn(list, where, "the properties");
    for (unsigned i = 0; i < items.u.array.length; ++i) {
      // The count is widened before 1 is subtracted. With 5 properties the highest index is 4;
      // with none the limit is -1 and every index is refused, where unsigned arithmetic would wrap
      // to a huge limit.
      properties.push_back(
          static_cast<unsigned>(IntegerIn(items.u.array.values[i], where, "a property index", 0,
                                          static_cast<long long>(propertyCount_) - 1)));
    }
    return properties;
  }

  // `text` with every ${NAME} replaced by its value.
  std::string Filled(std::string_view text, const std::string& where) const {
    std::string out;
    std::size_t at = 0;
    // For "a${X}b" with X set to "1", open is 1 and close is 4, so the name is the single
    // character at 3; "a" and "1" are appended and the search goes on at 5, leaving "b" for the
    // end. Inserted values are not searched again, so a "${" inside a value stays as it is.
    for (std::size_t open; (open = text.find("${", at)) != std::string_view::npos;) {
      const std::size_t close = text.find('}', open);
      // A "${" with no closing brace is kept as plain text.
      if (close == std::string_view::npos) break;
      const std::string name(text.substr(open + 2, close - open - 2));
      const auto value = variables_.find(name);
      if (value == variables_.end()) {
        Fail(where, "unknown variable ${" + name + "}; give it with --var " + name + "=VALUE");
      }
      out.append(text.substr(at, open - at)).append(value->second);
      at = close + 1;
    }
    return out.append(text.substr(at));
  }

  // The catalog's parameter kind decides which JSON types are allowed. A whole number stays an
  // integer and one with a fraction becomes a float; a value that fits none of the cases falls
  // through to the last Fail, which never returns.
  ScriptParam Param(const Json& value, const AceParam& expected, const std::string& what,
                    const std::string& where) const {
    if (expected.kind == ParamKind::Text) {
      if (value.type == json_string) return Filled(TextOf(value), where);
      if (value.type == json_null) return fusion_host::NullText{};
      Fail(where, what + " must be a text or null, not " + Described(value));
    }
    // The range is tested on the parser's wide integer before the cast, so 3000000000 is refused
    // instead of wrapping to a negative number.
    if (value.type == json_integer && value.u.integer >= std::numeric_limits<std::int32_t>::min() &&
        value.u.integer <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::int32_t>(value.u.integer);
    }
    // A double beyond the float range, such as 1e39, is refused here because converting it to
    // float would be undefined.
    if (value.type == json_double && std::isfinite(value.u.dbl) &&
        std::fabs(value.u.dbl) <= std::numeric_limits<float>::max()) {
      return static_cast<float>(value.u.dbl);
    }
    if (value.type == json_object) {
      const Json* memory = Member(value, "memory");
      // "memory" must be the only member, so an object with a second, misspelt or extra member is
      // refused.
      if (value.u.object.length == 1 && memory != nullptr && memory->type == json_string) {
        return MemoryText{Filled(TextOf(*memory), where)};
      }
    }
    Fail(where, what + " must be a 32-bit number or {\"memory\": TEXT}, not " + Described(value));
  }

  std::vector<ScriptParam> Params(const Json* params, const AceEntry& entry, AceKind kind,
                                  const std::string& where) const {
    const std::string name = std::string(KindName(kind)) + " " + std::to_string(entry.number);
    std::vector<ScriptParam> values;
    // Missing "params" count as none given, which is right only for an entry that takes no
    // parameters. The loop below then does not run, so the null pointer is not followed.
    const unsigned given =
        params == nullptr ? 0 : ArrayIn(params, where, "\"params\"").u.array.length;
    if (given != entry.params.size()) {
      Fail(where, name + " takes " + Plural(entry.params.size(), "parameter") + ", not " +
                      std::to_string(given));
    }
    for (unsigned i = 0; i < given; ++i) {
      values.push_back(Param(*params->u.array.values[i], entry.params[i],
                             "parameter %" + std::to_string(i) + " of " + name, where));
    }
    return values;
  }

  // The range is checked on the long long before it is narrowed to int; otherwise 4294967296 could
  // turn into entry 0. Following the pointer from Find relies on the catalog having an entry for
  // each number below the count.
  const AceEntry& Entry(AceKind kind, long long number, const std::string& where) const {
    const std::size_t count = catalog_.Entries(kind).size();
    if (number < 0 || static_cast<std::size_t>(number) >= count) {
      Fail(where, std::string("the object has no ") + KindName(kind) + " " +
                      std::to_string(number) + " (its numbers go from 0 to " +
                      std::to_string(count - 1) + ")");
    }
    return *catalog_.Find(kind, static_cast<int>(number));
  }

  const AceEntry& Entry(AceKind kind, const Json* number, const std::string& where) const {
    if (number->type != json_integer) {
      Fail(where, std::string("the ") + KindName(kind) + " number must be a whole number");
    }
    return Entry(kind, number->u.integer, where);
  }

  // ScriptPlayer counts raises only for triggered conditions, so a wait for any other would run
  // until its timeout. The condition is handed back so that the check can wrap a call to Entry.
  const AceEntry& TriggeredCondition(const AceEntry& condition, const std::string& where) const {
    if (!IsTriggered(condition)) {
      Fail(where, "condition " + std::to_string(condition.number) +
                      " is not triggered: the object never raises it");
    }
    return condition;
  }

  // An action, condition or expression step; nothing when `step` is none of them.
  std::optional<CallStep> Call(const Json& step, const std::string& where) const {
    // The first kind found decides the step. One with both "action" and "condition" is taken as an
    // action, and OnlyMembers then refuses "condition" as unknown.
    static const AceKind kKinds[] = {AceKind::Action, AceKind::Condition, AceKind::Expression};
    for (const AceKind kind : kKinds) {
      const Json* number = Member(step, KindName(kind));
      if (number == nullptr) continue;
      OnlyMembers(step, {KindName(kind), "params"}, where);
      const AceEntry& entry = Entry(kind, number, where);
      return CallStep{kind, entry.number, Params(Member(step, "params"), entry, kind, where)};
    }
    return std::nullopt;
  }

  // `alive` is read and updated as the steps are read in order, so using the object after a
  // destroy step fails before the game starts. Destroys made by handlers are not tracked here,
  // since their moment depends on the events; ScriptPlayer::NeedObject catches those.
  Step ReadStep(const Json& step, const std::string& where, bool& alive) const {
    if (step.type != json_object)
      Fail(where, "a step is an object, not " + std::string(Described(step)));
    // Frames can pass without an object and create makes a new one; everything else, waits
    // included, needs one.
    const bool needsObject = Member(step, "frames") == nullptr && Member(step, "create") == nullptr;
    if (needsObject && !alive) Fail(where, "there is no object: the script destroyed it");
    if (std::optional<CallStep> call = Call(step, where)) return *call;
    if (const Json* frames = Member(step, "frames")) {
      OnlyMembers(step, {"frames"}, where);
      // The lower limit of 0 also keeps a negative number from becoming a huge unsigned count.
      return FramesStep{
          static_cast<std::uint64_t>(IntegerIn(frames, where, "\"frames\"", 0, 10000000))};
    }
    if (const Json* condition = Member(step, "wait")) {
      OnlyMembers(step, {"wait", "timeout_ms", "progress"}, where);
      WaitStep wait{TriggeredCondition(Entry(AceKind::Condition, condition, where), where).number,
                    kDefaultWaitTimeout, std::nullopt};
      if (const Json* timeout = Member(step, "timeout_ms")) {
        wait.timeout =
            std::chrono::milliseconds(IntegerIn(timeout, where, "\"timeout_ms\"", 0, 86400000));
      }
      if (const Json* prefix = Member(step, "progress")) {
        if (prefix->type != json_string) Fail(where, "\"progress\" must be a query name prefix");
        wait.progressPrefix = Filled(TextOf(*prefix), where);
      }
      return wait;
    }
    if (const Json* destroy = Member(step, "destroy")) {
      OnlyMembers(step, {"destroy"}, where);
      // False is refused too, so a step that looks switched off is not silently read as a destroy.
      if (destroy->type != json_boolean || !destroy->u.boolean)
        Fail(where, "\"destroy\" must be true");
      alive = false;
      return DestroyStep{};
    }
    if (const Json* create = Member(step, "create")) {
      OnlyMembers(step, {"create"}, where);
      if (create->type != json_object) Fail(where, "\"create\" must be an object");
      OnlyMembers(*create, {"properties"}, where);
      // Set whether or not an object exists, because the player destroys the old one before it
      // creates the next.
      alive = true;
      return CreateStep{Properties(Member(*create, "properties"), where)};
    }
    Fail(where,
         "a step has one of \"action\", \"condition\", \"expression\", \"frames\", \"wait\", "
         "\"destroy\" or \"create\"");
  }

  // A handler's steps; {"destroy": true}, as a game destroys the object from its own event, may
  // only come last.
  Handler HandlerSteps(Handler handler, const Json* steps, const std::string& where) const {
    // A handler object without "then" arrives here as null and fails as not being a list.
    const Json& list = ArrayIn(steps, where, "a handler");
    for (unsigned i = 0; i < list.u.array.length; ++i) {
      const std::string at = where + ", step " + std::to_string(i);
      const Json& step = *list.u.array.values[i];
      // Tested at the start of each round, so a destroy as the last step passes and anything after
      // it fails.
      if (handler.destroys) Fail(at, "a handler has no object after its \"destroy\" step");
      std::optional<CallStep> call;
      // Call looks up members, which is valid only on an object; other types skip it and end in
      // the Fail below.
      if (step.type == json_object) call = Call(step, at);
      if (call) {
        handler.steps.push_back(std::move(*call));
        continue;
      }
      const Json* destroy = step.type == json_object ? Member(step, "destroy") : nullptr;
      if (destroy == nullptr) {
        Fail(at, "a handler runs only action, condition, expression and destroy steps");
      }
      OnlyMembers(step, {"destroy"}, at);
      if (destroy->type != json_boolean || !destroy->u.boolean)
        Fail(at, "\"destroy\" must be true");
      handler.destroys = true;
    }
    return handler;
  }

  Handler ReadHandler(const AceEntry& condition, const Json& handler,
                      const std::string& where) const {
    // The short form, a bare list of steps, has nowhere to give parameters. Passing null to Params
    // makes it fail for a condition that takes some.
    if (handler.type == json_array) {
      return HandlerSteps(
          Handler{condition.number, Params(nullptr, condition, AceKind::Condition, where), {}},
          &handler, where);
    }
    if (handler.type != json_object)
      Fail(where, "a handler is a list of steps or {\"params\", \"then\"}");
    OnlyMembers(handler, {"params", "then"}, where);
    return HandlerSteps(
        Handler{condition.number,
                Params(Member(handler, "params"), condition, AceKind::Condition, where),
                {}},
        Member(handler, "then"), where);
  }

  // Tells the two list forms apart by "then". An empty list counts as one handler with no steps. A
  // list that mixes handlers and steps also counts as steps, and then fails at the first item that
  // is not a step.
  static bool IsListOfHandlers(const Json& value) {
    if (value.type != json_array || value.u.array.length == 0) return false;
    return std::all_of(value.u.array.values, value.u.array.values + value.u.array.length,
                       [](const Json* item) {
                         return item->type == json_object && Member(*item, "then") != nullptr;
                       });
  }

  std::vector<Handler> Handlers(const Json& on) const {
    if (on.type != json_object) Fail("\"on\"", "must map condition numbers to handlers");
    std::vector<Handler> handlers;
    for (unsigned i = 0; i < on.u.object.length; ++i) {
      const auto& entry = on.u.object.values[i];
      const std::string key(entry.name, entry.name_length);
      const std::string where = "\"on\" " + key;
      long long number = -1;
      const auto parsed = std::from_chars(key.data(), key.data() + key.size(), number);
      // from_chars stops at the first character that is no digit, so "12x" gives 12 with the end
      // not reached and is refused, as is a number too large for long long. "-3" parses, but Entry
      // then refuses it.
      if (key.empty() || parsed.ec != std::errc() || parsed.ptr != key.data() + key.size()) {
        Fail(where, "the key must be a condition number");
      }
      const AceEntry& condition =
          TriggeredCondition(Entry(AceKind::Condition, number, where), where);
      const Json& value = *entry.value;
      if (!IsListOfHandlers(value)) {
        handlers.push_back(ReadHandler(condition, value, where));
        continue;
      }
      // Several handlers for one condition become separate entries in list order, each with its
      // own parameters, and the player registers them in that order.
      for (unsigned j = 0; j < value.u.array.length; ++j) {
        handlers.push_back(ReadHandler(condition, *value.u.array.values[j],
                                       where + "[" + std::to_string(j) + "]"));
      }
    }
    return handlers;
  }

  const AceCatalog& catalog_;
  unsigned propertyCount_;
  const std::map<std::string, std::string>& variables_;
};

}  // namespace

Script ReadScript(const std::string& json, const AceCatalog& catalog, unsigned propertyCount,
                  const std::map<std::string, std::string>& variables) {
  json_settings settings{};
  char error[json_error_max] = {};
  // The document frees the tree on return and also when Read throws. This is possible because the
  // Script holds its own copies of the texts and no views into the tree.
  const script_json::JsonDocument root(json_parse_ex(&settings, json.data(), json.size(), error));
  if (!root) Fail("", std::string("the script is not JSON: ") + error);
  return ScriptReader(catalog, propertyCount, variables).Read(*root);
}

}  // namespace fetchling::tools
