// The last response's JSON, read by path. Its text is parsed at the first reading and kept with
// the query, so each reading after that walks only its path. A text that is not JSON is reported
// at the first reading; that reading and every later one give the empty text or 0, as a path
// that leads nowhere does (condition 5 tells a missing value from an empty one).
#include <limits>
#include <new>

#include "json/json_rendering.hpp"
#include "object/run_object.hpp"
#include "text/utf.hpp"

namespace fetchling::object {
namespace {

constexpr char16_t kReadingJson[] = u"Reading JSON from the last response";

// The host takes a 32-bit float; a double beyond its range is an infinity.
float AsFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

const json::ParsedJson* RunObject::LastQueryJson() {
  if (NoQueryCompleted(kReadingJson) || TextNotInMemory(kReadingJson)) return nullptr;
  std::optional<std::shared_ptr<const json::ParsedJson>>& kept = lastQuery->response.json;
  if (!kept) {
    // Kept as read before the outcome is known, so that even a failing report is not repeated.
    kept.emplace();
    *kept = ParseLastResponse();
  }
  return kept->get();
}

std::shared_ptr<const json::ParsedJson> RunObject::ParseLastResponse() {
  try {
    // The document reads its strings and numbers from the text, which stays as it is beside it
    // for as long as the query is kept.
    auto parsed = json::ParsedJson::Parse(lastQuery->response.content);
    if (auto* document = std::get_if<std::unique_ptr<const json::ParsedJson>>(&parsed)) {
      return std::move(*document);
    }
    const json::SyntaxError& error = std::get<json::SyntaxError>(parsed);
    ReportError(text::WideTextStream()
                    << u"The last response is not JSON: line " << error.line << u", column "
                    << error.column << u": " << error.reason << u".",
                kReadingJson);
  } catch (const std::bad_alloc&) {
    ReportError(u"The last response is too large to be read as JSON: memory ran out.",
                kReadingJson);
  }
  return nullptr;
}

RunObject::JsonFound RunObject::JsonAt(const char16_t* path) {
  const std::variant<json::JsonPath, json::PathError> steps = json::ParseJsonPath(path);
  if (const auto* error = std::get_if<json::PathError>(&steps)) {
    ReportError(text::WideTextStream()
                    << u"The JSON path \"" << path << u"\" is not valid at character "
                    << error->character << u": " << error->reason << u".",
                kReadingJson);
    return {};
  }
  const json::ParsedJson* document = LastQueryJson();
  if (document == nullptr) return {};
  return {document, document->Find(std::get<json::JsonPath>(steps))};
}

bool RunObject::JsonPathExists(const char16_t* path) {
  return JsonAt(path).value != nullptr;
}

HostText RunObject::JsonText(const char16_t* path) {
  const JsonFound found = JsonAt(path);
  if (found.value == nullptr) return hostBridge.ReturnString(u"");
  return hostBridge.ReturnString(json::ValueText(*found.document, *found.value));
}

float RunObject::JsonNumber(const char16_t* path) {
  const JsonFound found = JsonAt(path);
  if (found.value == nullptr || !json::IsNumber(*found.value)) return 0.0f;
  return AsFloat(found.document->NumberValue(*found.value));
}

std::int32_t RunObject::JsonCount(const char16_t* path) {
  const JsonFound found = JsonAt(path);
  // A response kept in memory holds far fewer than 2^31 values.
  return found.value == nullptr ? 0 : static_cast<std::int32_t>(json::ChildCount(*found.value));
}

HostText RunObject::JsonMemberName(const char16_t* path, std::int32_t index) {
  const JsonFound found = JsonAt(path);
  if (found.value == nullptr || found.value->Kind() != json::JsonKind::Object || index < 0 ||
      static_cast<std::uint32_t>(index) >= found.value->Size()) {
    return hostBridge.ReturnString(u"");
  }
  return hostBridge.ReturnString(
      found.document->MemberName(*found.value, static_cast<std::uint32_t>(index)));
}

}  // namespace fetchling::object
