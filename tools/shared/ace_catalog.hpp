// The object's actions, conditions and expressions as the editor describes them to the host:
// titles, parameter prompts and types from the editor entry points, counts from the run-time
// information. Scripts are checked against it before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fusion_host/plugin.hpp"

namespace fetchling::tools {

enum class AceKind { Action, Condition, Expression };

// What a game passes for a parameter: a number or a text.
enum class ParamKind { Number, Text };

struct AceParam {
  ParamKind kind = ParamKind::Text;
  std::uint16_t code = 0;  // the host's parameter type code
  std::string prompt;
};

struct AceEntry {
  int number = 0;
  std::string title;
  std::vector<AceParam> params;
  std::uint16_t flags = 0;  // conditions: whether triggered; expressions: what they return
};

// "action", "condition" or "expression".
const char* KindName(AceKind kind);

class AceCatalog {
 public:
  explicit AceCatalog(fusion_host::Plugin& plugin);

  const std::vector<AceEntry>& Entries(AceKind kind) const;
  // Null when the object has no such entry.
  const AceEntry* Find(AceKind kind, int number) const;

 private:
  std::vector<AceEntry> entries_[3];
};

bool IsTriggered(const AceEntry& condition);
// "integer", "text" or "float" for an expression.
const char* ReturnName(const AceEntry& expression);

}  // namespace fetchling::tools
