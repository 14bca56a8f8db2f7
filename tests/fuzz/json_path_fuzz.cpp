// A game's JSON path and a response's text, both untrusted: the path is read or refused with a
// place inside it; the text is checked, and what the check lets through is parsed; the value the
// path finds reads as text, a container's compact text is JSON that reads back the same, and
// each of its members is found by its name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "json/json_path.hpp"
#include "json/json_rendering.hpp"
#include "json/parsed_json.hpp"
#include "text/utf.hpp"

namespace {

using fetchling::json::JsonNode;
using fetchling::json::ParsedJson;

constexpr char kSample[] = R"({"scores": [{"name": "Ada", "points": 1200, "tags": ["a", "b"]},
  {"name": "Zo\u00eb \ud83d\ude00", "points": -3.5e2}], "key.with.dots": true,
  "x y": {"z": null}, "big": 12345678901234567890, "": [[], {}, [[[1]]]]})";

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::unique_ptr<const ParsedJson> Parsed(const std::u16string& text) {
  auto parsed = ParsedJson::Parse(text);
  if (auto* document = std::get_if<std::unique_ptr<const ParsedJson>>(&parsed)) {
    return std::move(*document);
  }
  const auto& error = std::get<fetchling::json::SyntaxError>(parsed);
  Check(error.line >= 1 && error.column >= 1 && error.reason[0] != u'\0');
  return nullptr;
}

// A compact text reads back as itself.
void CheckReadsBack(const std::u16string& compact) {
  const std::unique_ptr<const ParsedJson> again = Parsed(compact);
  Check(again != nullptr);
  Check(fetchling::json::ValueText(*again, again->Root()) == compact);
}

// Each member of the object at `path` is found by its name, unless an earlier member has the
// same name.
void CheckMembersFound(const ParsedJson& document, fetchling::json::JsonPath path,
                       const JsonNode& object) {
  if (object.Kind() != fetchling::json::JsonKind::Object) return;
  std::map<std::u16string, std::uint32_t> firsts;
  path.steps.emplace_back();
  for (std::uint32_t i = 0; i < object.Size(); ++i) {
    path.steps.back().name = document.MemberName(object, i);
    const std::uint32_t first = firsts.emplace(path.steps.back().name, i).first->second;
    Check(document.Find(path) == &document.Child(object, first));
  }
}

// Pairs of bytes as UTF-16 code units, broken surrogates included.
std::u16string CodeUnits(const std::uint8_t* bytes, std::size_t size) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) units += char16_t(bytes[i] | bytes[i + 1] << 8);
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the path's bytes become text (bit 0) and the response's (bit 1):
  // pairs as UTF-16 code units, or one byte per code unit for the path and UTF-8 for the
  // response. The path ends at the first line feed; the rest is the response's text, or the
  // sample when there is none.
  std::size_t end = 1;
  while (end < size && data[end] != '\n') ++end;
  std::u16string path;
  if (data[0] & 1) {
    path = CodeUnits(data + 1, end - 1);
  } else {
    for (std::size_t i = 1; i < end; ++i) path += char16_t(data[i]);
  }
  const std::uint8_t* const rest = data + std::min(end + 1, size);
  const std::size_t restSize = size - std::min(end + 1, size);
  // The document reads from its text, which stays here while it lives.
  const std::u16string text = restSize == 0 ? fetchling::text::Utf8ToUtf16(kSample)
                              : data[0] & 2 ? CodeUnits(rest, restSize)
                                            : fetchling::text::Utf8ToUtf16(std::string_view(
                                                  reinterpret_cast<const char*>(rest), restSize));
  const std::unique_ptr<const ParsedJson> document = Parsed(text);
  if (document == nullptr) return 0;
  if (fetchling::json::IsContainer(document->Root())) {
    CheckReadsBack(fetchling::json::ValueText(*document, document->Root()));
  }
  CheckMembersFound(*document, {}, document->Root());

  const auto steps = fetchling::json::ParseJsonPath(path);
  if (const auto* error = std::get_if<fetchling::json::PathError>(&steps)) {
    Check(error->character >= 1 && error->character <= path.size() + 1);
    Check(error->reason[0] != u'\0');
    return 0;
  }
  const JsonNode* value = document->Find(std::get<fetchling::json::JsonPath>(steps));
  if (value == nullptr) return 0;
  const std::u16string found = fetchling::json::ValueText(*document, *value);
  if (fetchling::json::IsContainer(*value)) CheckReadsBack(found);
  CheckMembersFound(*document, std::get<fetchling::json::JsonPath>(steps), *value);
  return 0;
}
