/*
 * Tells the kind of an expression's answer from the flag bits the plug-in left.
 */
#include "fusion_host/params.hpp"

#include "fusion/host_formats.hpp"

namespace fusion_host {

bool ExpressionResult::IsText() const {
  return (resultFlags & fusion::kResultString) != 0;
}

bool ExpressionResult::IsFloat() const {
  return (resultFlags & fusion::kResultFloat) != 0;
}

}  // namespace fusion_host
