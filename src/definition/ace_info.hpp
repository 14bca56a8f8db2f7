// AceInfo: the fixed-format record of one action, condition or expression, and the tables of
// type names that the definition document may use.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "definition/ace_kind.hpp"
#include "definition/json_document.hpp"
#include "fusion/host_formats.hpp"

namespace fetchling::definition {

class AceInfo {
 public:
  // A record without parameters, for an entry that could not be read. Calling it runs the
  // default routine of its kind.
  static AceInfo Unreadable(int number, std::uint16_t flags);
  AceInfo(int number, std::uint16_t flags, std::vector<std::uint16_t> paramTypes,
          std::uint16_t floatParamMask);

  std::uint16_t FloatParamMask() const { return words_[fusion::ace::kFloatParamMask]; }
  std::uint16_t Id() const { return words_[fusion::ace::kId]; }
  std::uint16_t Flags() const { return words_[fusion::ace::kFlags]; }
  int ParamCount() const { return static_cast<std::int16_t>(words_[fusion::ace::kParamCount]); }
  std::uint16_t ParamType(int i) const { return words_[fusion::ace::kParamTypes + i]; }
  bool IsFloatParam(int i) const { return (FloatParamMask() >> i) & 1; }
  bool IsReadable() const { return readable_; }
  // What the host reads: the words from `id` on.
  const std::uint16_t* HostView() const { return &words_[fusion::ace::kId]; }

 private:
  std::vector<std::uint16_t> words_;
  bool readable_ = true;
};

// Type name to host code; `isFloat` is set only for "Float".
std::uint16_t ParamTypeCode(std::string_view name, bool& isFloat);
std::uint16_t ExprParamTypeCode(std::string_view name, bool& isFloat);
std::uint16_t ExprReturnCode(std::string_view name);

// Builds the record of entry `number` of its kind. When the entry cannot be read (a box says
// why) the record still exists, without parameters, so that numbering stays aligned.
AceInfo BuildAceInfo(AceKind kind, int number, const JsonValue& entry);

}  // namespace fetchling::definition
