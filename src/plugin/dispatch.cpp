#include "plugin/dispatch.hpp"

#include <new>

#include "object/host_bridge.hpp"
#include "object/report.hpp"
#include "platform/message_box.hpp"
#include "plugin/guarded.hpp"
#include "plugin/sdk.hpp"
#include "plugin/signature_check.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::plugin {
namespace {

using definition::AceInfo;
using definition::AceKind;
using fusion::HostWord;
using object::HostBridge;
namespace ace = fusion::ace;

object::RunObject* InstanceOf(fusion::RunRecord* runRecord) {
  return static_cast<object::RunObject*>(runRecord->runObject);
}

// Memory ran out inside a routine: the game is told, as of any failure of its call, rather than
// given an empty result that looks right.
void ReportOutOfMemory(AceKind kind, fusion::RunRecord* runRecord) {
  static constexpr const char16_t* kKindNames[] = {u"action", u"condition", u"expression"};
  try {
    object::Report(*InstanceOf(runRecord), u"There was not enough memory to finish the call.",
                   (text::WideTextStream() << u"Calling " << kKindNames[static_cast<int>(kind)]
                                           << u" " << runRecord->number)
                       .str());
  } catch (const std::bad_alloc&) {  // NOLINT(bugprone-empty-catch): no memory left to tell it.
  }
}

// Runs a routine; memory running out is told to the game before the guard answers the host.
HostWord CallTarget(AceKind kind, fusion::RunRecord* runRecord, const BoundRoutine& target,
                    const HostWord* params) {
  try {
    return target.call(*InstanceOf(runRecord), params);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(kind, runRecord);
    throw;
  }
}

// The target and record of the number being called, or null when it has none: the caller then
// runs the kind's default routine. A definition file may declare an entry otherwise than the
// object's routine takes it; its parameters are still fetched as declared, and the default
// routine runs instead of handing the routine values of the wrong kind.
struct Resolved {
  Target target = nullptr;
  const AceInfo* info = nullptr;
};

Resolved Resolve(AceKind kind, fusion::RunRecord* runRecord) {
  Sdk* sdk = CurrentSdk();
  if (sdk == nullptr || InstanceOf(runRecord) == nullptr) return {};
  const int number = runRecord->number;
  const std::vector<Target>& targets = sdk->Targets(kind);
  const std::vector<AceInfo>& records = sdk->Records(kind);
  if (number < 0 || static_cast<std::size_t>(number) >= targets.size() ||
      static_cast<std::size_t>(number) >= records.size() || targets[number] == nullptr) {
    return {};
  }
  return {targets[number], &records[number]};
}

// Fetches the parameters of an action or condition and calls its target; 0 when a text
// parameter arrives null.
HostWord ActionOrCondition(AceKind kind, fusion::RunRecord* runRecord) {
  const Resolved resolved = Resolve(kind, runRecord);
  if (resolved.target == nullptr) return 0;  // the default action does nothing; false
  const HostBridge host(runRecord);
  const AceInfo& info = *resolved.info;
  HostWord params[ace::kMaxParams] = {};
  for (int i = 0; i < info.ParamCount(); ++i) {
    const std::uint16_t type = info.ParamType(i);
    HostWord kind = fusion::kParamText;
    if (type == ace::kParamNumber) {
      kind = info.IsFloatParam(i) ? fusion::kParamFloat : fusion::kParamInteger;
    }
    params[i] = host.NextParameter(kind);
    if ((type == ace::kParamString || type == ace::kParamFile) && params[i] == 0) {
      platform::ShowMessageBox(
          "Error calling action/condition: null pointer given as string parameter.",
          "Tavrin - ActionOrCondition() error");
      return 0;
    }
  }
  if (!Fits(resolved.target->signature, kind, info)) return 0;
  return Guarded<HostWord>(0,
                           [&] { return CallTarget(kind, runRecord, *resolved.target, params); });
}

// What an expression gives when its routine is not called: an empty host text when the host was
// told to expect text, else 0.
HostWord EmptyResult(const AceInfo& info, const HostBridge& host) {
  return info.Flags() == ace::kReturnString
             ? reinterpret_cast<HostWord>(host.ReturnString(u"").text)
             : 0;
}

}  // namespace

HostWord FUSION_CALL ActionEntry(fusion::RunRecord* runRecord, HostWord, HostWord) {
  ActionOrCondition(AceKind::Action, runRecord);
  return 0;
}

HostWord FUSION_CALL ConditionEntry(fusion::RunRecord* runRecord, HostWord, HostWord) {
  return (ActionOrCondition(AceKind::Condition, runRecord) & 0xFF) != 0 ? 1 : 0;
}

HostWord FUSION_CALL Expression(fusion::RunRecord* runRecord, HostWord expressionArgument) {
  const Resolved resolved = Resolve(AceKind::Expression, runRecord);
  if (resolved.target == nullptr) return 0;  // the default expression
  const AceInfo& info = *resolved.info;
  // The host reads the kind of result from these flags; they are set before any parameter.
  if (info.Flags() == ace::kReturnFloat) runRecord->resultFlags |= fusion::kResultFloat;
  if (info.Flags() == ace::kReturnString) runRecord->resultFlags |= fusion::kResultString;

  const HostBridge host(runRecord);
  HostWord params[ace::kMaxParams] = {};
  for (int i = 0; i < info.ParamCount(); ++i) {
    const std::uint16_t type = info.ParamType(i);
    HostWord kind = fusion::kParamInteger;
    if (type == ace::kExpressionParamString) kind = fusion::kExpressionParamText;
    if (type == ace::kExpressionParamNumber && info.IsFloatParam(i)) kind = fusion::kParamFloat;
    // A parameter of an unrecognised type is fetched as an integer all the same, so that the
    // host's sequence of parameters stays in step.
    params[i] = i == 0 ? host.FirstExpressionParameter(kind, expressionArgument)
                       : host.NextExpressionParameter(kind, expressionArgument);
    if (type == ace::kExpressionParamString && params[i] == 0) {
      platform::ShowMessageBox("Error calling expression: null pointer given as string parameter.",
                               "Tavrin - Expression() error");
      return EmptyResult(info, host);
    }
  }
  if (!Fits(resolved.target->signature, AceKind::Expression, info)) return EmptyResult(info, host);
  // When memory runs out, the host still gets a result of the kind it expects.
  return GuardedElse(
      [&] { return CallTarget(AceKind::Expression, runRecord, *resolved.target, params); },
      [&] { return EmptyResult(info, host); });
}

}  // namespace fetchling::plugin
