/*
 * Translates the host's type codes for an entry into ValueShapes and compares them with the
 * routine's signature, parameters first and result last, refusing at the first difference.
 */
#include "plugin/signature_check.hpp"

namespace fetchling::plugin {
namespace {

using definition::AceInfo;
using definition::AceKind;

namespace ace = fusion::ace;

ValueShape DeclaredParam(AceKind kind, const AceInfo& info, int i) {
  const std::uint16_t code = info.ParamType(i);
  // Expressions are matched against their own set of type codes, so the kind decides how the code
  // is read.
  if (kind == AceKind::Expression) {
    if (code == ace::kExpressionParamString) return ValueShape::Text;
    if (code == ace::kExpressionParamNumber) {
      return info.IsFloatParam(i) ? ValueShape::Float : ValueShape::Integer;
    }
    return ValueShape::None;
  }
  if (code == ace::kParamString || code == ace::kParamFile) return ValueShape::Text;
  if (code == ace::kParamNumber)
    return info.IsFloatParam(i) ? ValueShape::Float : ValueShape::Integer;
  // Bind never gives a parameter the shape None, so an unlisted code makes Fits refuse the
  // routine.
  return ValueShape::None;
}

ValueShape DeclaredResult(AceKind kind, const AceInfo& info) {
  switch (kind) {
    case AceKind::Action:
      return ValueShape::None;
    case AceKind::Condition:
      // A bool routine has this shape too; a void one does not fit.
      return ValueShape::Integer;
    case AceKind::Expression:
      break;
  }
  switch (info.Flags()) {
    case ace::kReturnString:
      return ValueShape::Text;
    case ace::kReturnFloat:
      return ValueShape::Float;
    default:
      return ValueShape::Integer;
  }
}

}  // namespace

bool Fits(const Signature& signature, AceKind kind, const AceInfo& info) {
  // Equal counts keep i valid for both sides in the loop.
  if (!info.IsReadable() || info.ParamCount() != signature.paramCount) return false;
  for (int i = 0; i < signature.paramCount; ++i) {
    if (DeclaredParam(kind, info, i) != signature.params[i]) return false;
  }
  // An action's result is dropped, so any routine result will do.
  return kind == AceKind::Action || DeclaredResult(kind, info) == signature.result;
}

}  // namespace fetchling::plugin
