// The definition record: built once per process from the definition document and read by every
// entry point afterwards. It holds what the layers below build from the document (the
// action/condition/expression records, the editor's property sheet and menus) and the routine
// tables of the host; only this layer reads it, and hands the layers below what they need.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "definition/ace_info.hpp"
#include "definition/json_document.hpp"
#include "editor/menus.hpp"
#include "editor/property_sheet.hpp"
#include "fusion/host_formats.hpp"
#include "plugin/target.hpp"

namespace fetchling::plugin {

// An image surface of the host, destroyed through the service that made it.
class IconSurface {
 public:
  IconSurface() = default;
  IconSurface(const fusion::ImageServices* services, void* surface)
      : services_(services), surface_(surface) {}
  IconSurface(IconSurface&& other) noexcept { *this = std::move(other); }
  IconSurface& operator=(IconSurface&& other) noexcept;
  ~IconSurface();
  void* Get() const { return surface_; }

 private:
  const fusion::ImageServices* services_ = nullptr;
  void* surface_ = nullptr;
};

struct Sdk {
  definition::JsonDocument definitionDocument;
  std::vector<definition::AceInfo> actionRecords;
  std::vector<definition::AceInfo> conditionRecords;
  std::vector<definition::AceInfo> expressionRecords;
  // One common routine per entry, then a null slot.
  std::vector<fusion::ActionRoutine> actionEntryTable;
  std::vector<fusion::ConditionRoutine> conditionEntryTable;
  std::vector<fusion::ExpressionRoutine> expressionEntryTable;
  // Null after loading; every RunObject writes its routines here.
  std::vector<Target> actionTargets;
  std::vector<Target> conditionTargets;
  std::vector<Target> expressionTargets;
  // Built from "Properties"; it points into the document, so it is declared after it.
  editor::PropertySheet propertySheet;
  IconSurface iconSurface;
  // The action, condition and expression menus of the editor.
  editor::EditorMenus menus;

  const std::vector<definition::AceInfo>& Records(definition::AceKind kind) const;
  std::vector<Target>& Targets(definition::AceKind kind);
  // The language object of the document that every reader uses (definition/language.hpp).
  const definition::JsonValue& Language() const;
};

// The record, or null before the first successful Initialize.
Sdk* CurrentSdk();

// What Initialize does: loads the definition document and builds the record the first time.
// Returns 0, or -1 after a box has said why.
int InitializeDefinition(fusion::HostEditor* hostEditor);

// Loads `text` as Initialize loads a document (comment pass, parser, language, record) without a
// host or a library file, and takes the record back at once: 0 when it would load, else -1 after
// the boxes. Refused once a record is kept. This is how a fuzz target reaches the loading.
int LoadAndDiscardDefinition(std::string text);

// True when the loaded document came from a file rather than from the library's resource.
bool DefinitionFromFile();

}  // namespace fetchling::plugin
