// The definition record: built once per process from the definition document and read by every
// entry point afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/menus.hpp"
#include "editor/property_sheet.hpp"
#include "frame/ace_info.hpp"
#include "frame/json_document.hpp"
#include "frame/target.hpp"
#include "fusion/host_formats.hpp"

namespace fetchling::frame {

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
  JsonDocument definitionDocument;
  std::vector<AceInfo> actionRecords;
  std::vector<AceInfo> conditionRecords;
  std::vector<AceInfo> expressionRecords;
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

  const std::vector<AceInfo>& Records(AceKind kind) const;
  std::vector<Target>& Targets(AceKind kind);
};

// The record, or null before the first successful Initialize.
Sdk* CurrentSdk();

// What Initialize does: loads the definition document and builds the record the first time.
// Returns 0, or -1 after a box has said why.
int InitializeDefinition(fusion::HostEditor* hostEditor);

// True when the loaded document came from a file rather than from the library's resource.
bool DefinitionFromFile();

}  // namespace fetchling::frame
