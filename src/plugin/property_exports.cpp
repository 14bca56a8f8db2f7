// The property sheet's entry points. A property number is a record identifier; it
// reaches its entry of "Properties" through the records (editor/property_sheet.hpp).
#include <optional>

#include "editor/host_values.hpp"
#include "editor/property_area.hpp"
#include "editor/property_states.hpp"
#include "fusion/host_formats.hpp"
#include "plugin/guarded.hpp"
#include "plugin/sdk.hpp"

using fusion::EditData;
using fusion::HostEditor;
using fusion::HostWord;

namespace {

namespace editor = fetchling::editor;
using fetchling::plugin::Guarded;

// Answers the host's property-panel calls by turning a record number into an index of "Properties"
// and handing the work to the editor code. GetProperties comes first in the flow: it inserts the
// sheet's records, then checks the object's property area and rebuilds it when it is not valid.
// The value and check calls resolve their number through EntryIndex and do nothing, or answer null
// or 0, when it yields no index. The sheet belongs to the definition record shared by the whole
// process, while values and check marks are reached through the edPtr passed to each call.
const editor::PropertySheet* Sheet() {
  const fetchling::plugin::Sdk* sdk = fetchling::plugin::CurrentSdk();
  return sdk != nullptr ? &sdk->propertySheet : nullptr;
}

// The common guard: the entry behind `number`, or nothing when there is none.
std::optional<unsigned> EntryIndex(const EditData* edPtr, std::uint32_t number) {
  const editor::PropertySheet* sheet = Sheet();
  // A caller that gets an index may therefore use both Sheet() and edPtr without testing them
  // again.
  if (sheet == nullptr || edPtr == nullptr) return std::nullopt;
  return sheet->IndexOf(number);
}

// Returns 0 when there is no host function to call, which a caller cannot tell from a host that
// answered 0.
HostWord CallHost(HostEditor* hostEditor, EditData* edPtr, fusion::EditorCall code,
                  HostWord first = 0, HostWord second = 0, HostWord third = 0) {
  if (hostEditor == nullptr || hostEditor->callFunction == nullptr) return 0;
  return hostEditor->callFunction(edPtr, static_cast<std::int32_t>(code), first, second, third);
}

}  // namespace

FUSION_EXPORT std::int32_t GetProperties(HostEditor* hostEditor, EditData* edPtr,
                                         std::int32_t /*masterItem*/) {
  const editor::PropertySheet* sheet = Sheet();
  if (sheet == nullptr) return 1;
  // Done before the edPtr test, so the records are inserted even when there is no edit data to
  // check.
  CallHost(hostEditor, edPtr, fusion::EditorCall::InsertProperties,
           reinterpret_cast<HostWord>(sheet->Records()), 1, 1);
  if (edPtr == nullptr) return 1;
  const editor::AreaState state = editor::StateOf(*sheet, edPtr);
  // A valid area is left untouched. Any other state leads to a rebuild, and only a damaged one
  // shows the box first.
  if (state == editor::AreaState::Valid) return 1;
  if (state == editor::AreaState::Damaged) editor::ShowDamagedAreaBox();
  // The build returns the block to use from here on, so the notice below must carry the new edPtr.
  // If the build throws, the old pointer stays.
  edPtr = Guarded(edPtr, [&] { return editor::BuildPropertyArea(*sheet, hostEditor, edPtr); });
  CallHost(hostEditor, edPtr, fusion::EditorCall::ObjectLoadedOrMade);
  return 1;
}

// Nothing to free: the inserted records belong to the definition record, which lives until the
// process ends.
FUSION_EXPORT void ReleaseProperties(HostEditor* /*hostEditor*/, EditData* /*edPtr*/,
                                     std::int32_t /*masterItem*/) {}

FUSION_EXPORT fusion::Prop* GetPropValue(HostEditor* /*hostEditor*/, EditData* edPtr,
                                         std::uint32_t number) {
  const std::optional<unsigned> index = EntryIndex(edPtr, number);
  // Tests whether an index exists, not its value: index 0 is a real entry.
  if (!index) return nullptr;
  return Guarded<fusion::Prop*>(nullptr,
                                [&] { return editor::MakePropertyValue(*Sheet(), edPtr, *index); });
}

FUSION_EXPORT void SetPropValue(HostEditor* hostEditor, EditData* edPtr, std::uint32_t number,
                                fusion::Prop* value) {
  const std::optional<unsigned> index = EntryIndex(edPtr, number);
  if (!index || value == nullptr) return;
  Guarded([&] {
    // Sheet() cannot be null here, because EntryIndex gave an index only after finding a sheet.
    const editor::PropertySheet& sheet = *Sheet();
    // "DATA" is text only for a "Type" written exactly "Editbox String".
    const bool dataIsText =
        fetchling::definition::TextOf((*sheet.Entry(*index).json)["Type"]) == "Editbox String";
    const std::optional<std::string> payload = editor::PayloadOf(*value, dataIsText);
    // Without a payload the stored value stays as it was. An empty payload still counts as one and
    // is stored.
    if (payload) editor::StorePropertyValue(sheet, hostEditor, edPtr, *index, *payload);
  });
}

FUSION_EXPORT std::int32_t GetPropCheck(HostEditor* /*hostEditor*/, EditData* edPtr,
                                        std::uint32_t number) {
  const std::optional<unsigned> index = EntryIndex(edPtr, number);
  // The index is tested first, so an unknown number answers 0 and is never dereferenced.
  return index && editor::IsPropertyChecked(edPtr, *index) ? 1 : 0;
}

FUSION_EXPORT void SetPropCheck(HostEditor* /*hostEditor*/, EditData* edPtr, std::uint32_t number,
                                std::int32_t check) {
  const std::optional<unsigned> index = EntryIndex(edPtr, number);
  // Any nonzero check sets the mark, so 1 and -1 act alike.
  if (index) editor::SetPropertyChecked(edPtr, *index, check != 0);
}

FUSION_EXPORT std::int32_t IsPropEnabled(HostEditor* /*hostEditor*/, EditData* /*edPtr*/,
                                         std::uint32_t /*number*/) {
  return 1;
}

FUSION_EXPORT HostWord GetPropCreateParam(HostEditor* /*hostEditor*/, EditData* /*edPtr*/,
                                          std::uint32_t /*number*/) {
  return 0;
}

FUSION_EXPORT void ReleasePropCreateParam(HostEditor* /*hostEditor*/, EditData* /*edPtr*/,
                                          std::uint32_t /*number*/, HostWord /*parameter*/) {}

// The object has no property dialog of its own.
FUSION_EXPORT std::int32_t EditProp(HostEditor* /*hostEditor*/, EditData* /*edPtr*/,
                                    std::uint32_t /*number*/) {
  return 0;
}
