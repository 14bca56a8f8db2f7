/*
 * Asks the plug-in's editor entry points about its actions, conditions and expressions once, in
 * the constructor, and keeps the answers as plain values in three vectors, one per kind. The
 * run-time information gives each kind's count, and ReadEntry then calls that kind's entry points
 * for the title, the info record and each parameter's prompt. Later lookups read only these
 * vectors, where an entry's number is also its position.
 */
#include "shared/ace_catalog.hpp"

#include "fusion/host_formats.hpp"
#include "text/utf.hpp"

namespace fetchling::tools {
namespace {

namespace ace = fusion::ace;

// The editor entry points that describe one kind of entry.
struct KindExports {
  const char* infos;
  const char* title;
  const char* prompt;
};

// The rows follow the order of AceKind, whose value is the index, as do the names in KindName and
// the counts in the constructor. A change to the enumeration has to reach all three.
constexpr KindExports kExports[] = {
    {"GetActionInfos", "GetActionString", "GetActionTitle"},
    {"GetConditionInfos", "GetConditionString", "GetConditionTitle"},
    {"GetExpressionInfos", "GetExpressionString", "GetExpressionParam"},
};

constexpr std::int16_t kTextBuffer = 1024;

std::string Utf8(const char16_t* text) {
  return text::Utf16ToUtf8(text);
}

ParamKind KindOfParam(AceKind kind, std::uint16_t code) {
  // The fallback differs by kind: an unrecognised code means a number for an expression, but a
  // text for an action or a condition.
  if (kind == AceKind::Expression) {
    return code == ace::kExpressionParamString ? ParamKind::Text : ParamKind::Number;
  }
  return code == ace::kParamNumber ? ParamKind::Number : ParamKind::Text;
}

AceEntry ReadEntry(fusion_host::Plugin& plugin, AceKind kind, int number) {
  const KindExports& exports = kExports[static_cast<int>(kind)];
  fusion::HostEditor* host = &plugin.Editor();
  const auto entryNumber = static_cast<std::int16_t>(number);
  // One unit longer than the size passed to the entry points and zeroed, so a title that fills all
  // 1024 units still ends in a null.
  char16_t buffer[kTextBuffer + 1] = {};

  AceEntry entry;
  entry.number = number;
  plugin.Export<fusion::GetAceStringFn>(exports.title)(host, entryNumber, buffer, kTextBuffer);
  entry.title = Utf8(buffer);
  // The host sees the record from its `id` word on.
  const std::uint16_t* words =
      plugin.Export<fusion::GetAceInfosFn>(exports.infos)(host, entryNumber);
  // Without a record the entry keeps its title, with flags 0 and no parameters, and is still
  // added, so the numbers after it do not shift.
  if (words == nullptr) return entry;
  entry.flags = words[ace::kFlags - ace::kId];
  // The count is read as signed: a word of 0xFFFF becomes -1 and the loop does not run.
  const int count = static_cast<std::int16_t>(words[ace::kParamCount - ace::kId]);
  for (int i = 0; i < count; ++i) {
    AceParam param;
    param.code = words[ace::kParamTypes - ace::kId + i];
    param.kind = KindOfParam(kind, param.code);
    // The buffer still holds the previous text; clearing it gives an empty prompt when the entry
    // point writes nothing.
    buffer[0] = u'\0';
    plugin.Export<fusion::GetAceParamTextFn>(exports.prompt)(
        host, entryNumber, static_cast<std::int16_t>(i), buffer, kTextBuffer);
    param.prompt = Utf8(buffer);
    entry.params.push_back(std::move(param));
  }
  return entry;
}

}  // namespace

const char* KindName(AceKind kind) {
  static const char* const kNames[] = {"action", "condition", "expression"};
  return kNames[static_cast<int>(kind)];
}

AceCatalog::AceCatalog(fusion_host::Plugin& plugin) {
  const fusion::RunObjectInfos& infos = plugin.Infos();
  const int counts[] = {infos.numActions, infos.numConditions, infos.numExpressions};
  for (int kind = 0; kind < 3; ++kind) {
    for (int number = 0; number < counts[kind]; ++number) {
      entries_[kind].push_back(ReadEntry(plugin, static_cast<AceKind>(kind), number));
    }
  }
}

const std::vector<AceEntry>& AceCatalog::Entries(AceKind kind) const {
  return entries_[static_cast<int>(kind)];
}

const AceEntry* AceCatalog::Find(AceKind kind, int number) const {
  const std::vector<AceEntry>& entries = Entries(kind);
  if (number < 0 || static_cast<std::size_t>(number) >= entries.size()) return nullptr;
  return &entries[static_cast<std::size_t>(number)];
}

bool IsTriggered(const AceEntry& condition) {
  return condition.flags != ace::kConditionNotTriggered;
}

const char* ReturnName(const AceEntry& expression) {
  switch (expression.flags) {
    case ace::kReturnString:
      return "text";
    case ace::kReturnFloat:
      return "float";
    default:
      return "integer";
  }
}

}  // namespace fetchling::tools
