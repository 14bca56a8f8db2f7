// The object's property sheet as the host editor shows it for a new object: each property's
// title, type and the default that the sheet writes into a new editor data block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fusion_host/plugin.hpp"

namespace fetchling::tools {

struct PropertyView {
  unsigned index = 0;  // the property's check bit, as the run time reads it
  std::string title;
  std::string info;
  std::uint32_t type = 0;
  bool checked = false;              // the default check state
  std::optional<std::string> value;  // the default value, for properties that hold one
};

// Opens an editor session on `plugin` for as long as it reads the sheet.
std::vector<PropertyView> ReadProperties(fusion_host::Plugin& plugin);

// The host's name of a property type code ("Checkbox"), or "type N" for a code it lacks.
std::string PropertyTypeName(std::uint32_t type);

// The check bit of the property whose title is `name` (ignoring ASCII case) or whose index is
// `name`; nothing when there is none.
std::optional<unsigned> FindProperty(const std::vector<PropertyView>& properties,
                                     const std::string& name);

}  // namespace fetchling::tools
