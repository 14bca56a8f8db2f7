/*
 * Turns one entry of the definition document into the 16-bit word record the host reads.
 * BuildAceInfo checks the entry's shape, maps its type names to codes through the tables, collects
 * a bit mask of the float parameters and hands the lot to the AceInfo constructor, which lays out
 * the words. An unknown type name shows a box and becomes code 0 without rejecting the record,
 * while a wrong shape, too many parameters or a failed allocation leads to a record without
 * parameters.
 */
#include "definition/ace_info.hpp"

#include <cstdlib>
#include <new>
#include <string>

#include "platform/message_box.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::definition {
namespace {

constexpr const char* kErrorCaption = "Tavrin - Error";

struct NamedCode {
  std::string_view name;
  std::uint16_t code;
};

// Several names may share one code ("Text" and "String" are both 45), so a code cannot be turned
// back into a single name. Find stops at the first match, so a name added twice would keep its
// earlier code.
constexpr NamedCode kParamTypes[] = {
    {"Text", 45},
    {"String", 45},
    {"Filename", 40},
    {"File", 40},
    {"Float", 22},
    {"Integer", 22},
    {"Unsigned Integer", 22},
    {"Object", 1},
    {"Position", 8},
    {"Create", 9},
    {"SysCreate", 20},
    {"Animation", 10},
    {"Nop", 11},
    {"Player", 12},
    {"Every", 13},
    {"Key", 14},
    {"Speed", 15},
    {"JoyDirection", 17},
    {"Shoot", 18},
    {"Zone", 19},
    {"Comparison", 23},
    {"StringComparison", 46},
    {"Colour", 24},
    {"Color", 24},
    {"Frame", 26},
    {"SampleLoop", 27},
    {"MusicLoop", 28},
    {"NewDirection", 29},
    {"TextNumber", 30},
    {"Click", 31},
    {"Program", 33},
};

// Expression parameters have their own numbering: "Text" is 3 here but 45 in kParamTypes, so the
// two tables are not interchangeable.
constexpr NamedCode kExprParamTypes[] = {
    {"Text", 3}, {"String", 3}, {"Float", 1}, {"Integer", 1}, {"Unsigned Integer", 1},
};

// A third numbering. "Integer" is 0, the same value ExprReturnCode gives for an unknown name, so
// only the box tells the two apart.
constexpr NamedCode kReturnTypes[] = {
    {"Integer", 0}, {"Float", 2}, {"Text", 1}, {"String", 1}, {"Short", 0}, {"Unsigned Integer", 0},
};

template <std::size_t N>
const NamedCode* Find(const NamedCode (&table)[N], std::string_view name) {
  for (const NamedCode& entry : table) {
    if (text::EqualsIgnoringAsciiCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

// Raises `isFloat` but does not clear it, so the caller must start it at false. The name is
// compared rather than the code because "Integer" shares code 22 with "Float" in kParamTypes.
template <std::size_t N>
std::uint16_t CodeOf(const NamedCode (&table)[N], std::string_view name, bool& isFloat) {
  const NamedCode* found = Find(table, name);
  if (found == nullptr) return 0;
  if (text::EqualsIgnoringAsciiCase(name, "Float")) isFloat = true;
  return found->code;
}

}  // namespace

AceInfo AceInfo::Unreadable(int number, std::uint16_t flags) {
  // The id and flags words are filled as usual; only the parameter count is 0 and `readable_` is
  // lowered.
  AceInfo info(number, flags, {}, 0);
  info.readable_ = false;
  return info;
}

AceInfo::AceInfo(int number, std::uint16_t flags, std::vector<std::uint16_t> paramTypes,
                 std::uint16_t floatParamMask) {
  const std::size_t n = paramTypes.size();
  // Each parameter takes two words: the types fill the first n and the other n stay zero. Three
  // parameters therefore add six words after the fixed part.
  words_.assign(fusion::ace::kParamTypes + 2 * n, 0);
  words_[fusion::ace::kFloatParamMask] = floatParamMask;
  words_[fusion::ace::kId] = static_cast<std::uint16_t>(number);
  words_[fusion::ace::kFlags] = flags;
  words_[fusion::ace::kParamCount] = static_cast<std::uint16_t>(n);
  for (std::size_t i = 0; i < n; ++i) words_[fusion::ace::kParamTypes + i] = paramTypes[i];
}

std::uint16_t ParamTypeCode(std::string_view name, bool& isFloat) {
  // The table is asked first, so the "Custom" form and the error box are reached only by names it
  // does not hold.
  if (Find(kParamTypes, name) != nullptr) return CodeOf(kParamTypes, name, isFloat);
  // "Custom5" gives 1005, and "Custom" alone gives 1000 because strtol reads empty text as 0.
  if (name.size() >= 6 && text::EqualsIgnoringAsciiCase(name.substr(0, 6), "Custom")) {
    // A string_view need not end with a zero byte, which strtol requires, hence the copy.
    const std::string digits(name.substr(6));
    // strtol saturates where atoi's overflow is undefined; the code wraps in 16 bits either way.
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    return static_cast<std::uint16_t>(1000u + static_cast<unsigned long>(number));
  }
  platform::ShowMessageBox(
      "Error reading Parameter type \"" + std::string(name) + "\"; text did not match anything.",
      kErrorCaption);
  return 0;
}

std::uint16_t ExprParamTypeCode(std::string_view name, bool& isFloat) {
  if (Find(kExprParamTypes, name) != nullptr) return CodeOf(kExprParamTypes, name, isFloat);
  platform::ShowMessageBox("Error reading Parameter type; text did not match anything.",
                           kErrorCaption);
  return 0;
}

std::uint16_t ExprReturnCode(std::string_view name) {
  if (const NamedCode* found = Find(kReturnTypes, name)) return found->code;
  platform::ShowMessageBox("Error reading expression return; returns '" +
                               std::string(name.substr(0, 255)) + "', which is unrecognised.",
                           kErrorCaption);
  return 0;
}

AceInfo BuildAceInfo(AceKind kind, int number, const JsonValue& entry) {
  const AceKindTexts& texts = TextsOf(kind);
  // Worked out before the entry's type is checked, which is possible because a lookup on a
  // non-object gives the empty value. A condition whose entry is not an object thus counts as not
  // triggered.
  const std::uint16_t fallbackFlags = kind == AceKind::Condition && !IsTrue(entry["Triggered"])
                                          ? fusion::ace::kConditionNotTriggered
                                          : 0;
  if (entry.type != json_object) {
    platform::ShowMessageBox("Invalid JSON reference, expected object.", texts.readingCaption);
    return AceInfo::Unreadable(number, fallbackFlags);
  }
  const JsonValue& params = entry["Parameters"];
  // Missing "Parameters" count as 0, which gives a readable record without parameters.
  const unsigned count = Length(params);
  // Checked before the vector is made, so an oversized list costs no allocation.
  if (count > fusion::ace::kMaxParams) {
    platform::ShowMessageBox(texts.tooManyParams, texts.readingCaption);
    return AceInfo::Unreadable(number, fallbackFlags);
  }
  try {
    // An expression stores its return type in the flags word; the other kinds store their flags
    // there.
    const std::uint16_t flags =
        kind == AceKind::Expression ? ExprReturnCode(TextOf(entry["Returns"])) : fallbackFlags;
    std::vector<std::uint16_t> types(count);
    std::uint16_t floatMask = 0;
    for (unsigned j = 0; j < count; ++j) {
      bool isFloat = false;
      // Element 0 of a parameter pair is its type name. A pair that is missing or malformed gives
      // the empty name, which ends as code 0 after a box.
      const std::string_view name = TextOf(params[static_cast<int>(j)][0]);
      types[j] = kind == AceKind::Expression ? ExprParamTypeCode(name, isFloat)
                                             : ParamTypeCode(name, isFloat);
      // Bit j stands for parameter j: floats at positions 0 and 2 give the mask 5.
      if (isFloat) floatMask |= static_cast<std::uint16_t>(1u << j);
    }
    return AceInfo(number, flags, std::move(types), floatMask);
  } catch (const std::bad_alloc&) {
    platform::ShowMessageBox(texts.allocationFailed, texts.allocationCaption);
    return AceInfo::Unreadable(number, fallbackFlags);
  }
}

const AceKindTexts& TextsOf(AceKind kind) {
  // Indexed by the value of AceKind, so the rows must stay in the order Action, Condition,
  // Expression. Being static, they outlive the references handed out.
  static const AceKindTexts kTexts[] = {
      {"Actions", "Tavrin - Error reading action", "Too many parameters in action.",
       "Could not allocate memory for action return.", "Tavrin - Error creating action info"},
      {"Conditions", "Tavrin - Error reading condition", "Too many parameters in condition.",
       "Could not allocate memory for condition return.", "Tavrin - Error creating condition info"},
      {"Expressions", "Tavrin - Error reading expression", "Too many parameters in expression.",
       "Could not allocate memory for expression return.",
       "Tavrin - Error creating expression info"},
  };
  return kTexts[static_cast<int>(kind)];
}

}  // namespace fetchling::definition
