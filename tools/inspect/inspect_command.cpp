// `fetchling inspect [--render PATH.png]`: the object as the host editor sees it: its
// information, its three menus, every action, condition and expression with its parameters,
// and its property sheet with the defaults of a new object.
#include <iostream>

#include "fusion_host/editor.hpp"
#include "fusion_host/menus.hpp"
#include "inspect/editor_display.hpp"
#include "inspect/menu_tree.hpp"
#include "shared/ace_catalog.hpp"
#include "shared/command_line.hpp"
#include "shared/commands.hpp"
#include "shared/editor_properties.hpp"
#include "shared/loaded_plugin.hpp"
#include "text/utf.hpp"

namespace fetchling::tools {
namespace {

using text::Utf16ToUtf8;

// Prints what the object says of itself. The first text is the heading, the other four are
// labelled lines under it, then come the help file and the dependencies.
void PrintInformation(std::ostream& out, fusion_host::Plugin& plugin) {
  fusion::HostEditor* host = &plugin.Editor();
  // Zeroed, so a text the export leaves unwritten prints as empty.
  char16_t texts[5][fusion::kObjectInfoTextSize] = {};
  plugin.Export<fusion::GetObjInfosFn>("GetObjInfos")(host, nullptr, texts[0], texts[1], texts[2],
                                                      texts[3], texts[4]);
  out << Utf16ToUtf8(texts[0]) << "\n";
  const char* const labels[] = {"author", "copyright", "comment", "web address"};
  // labels has no entry for the heading, hence i + 1: labels[0], "author", goes with texts[1].
  for (int i = 0; i < 4; ++i) out << "  " << labels[i] << ": " << Utf16ToUtf8(texts[i + 1]) << "\n";
  const char16_t* help = plugin.Export<fusion::GetHelpFileNameFn>("GetHelpFileName")(host);
  out << "  help file: " << (help == nullptr ? "" : Utf16ToUtf8(help)) << "\n";
  out << "  dependencies:";
  const char16_t* const* dependencies =
      plugin.Export<fusion::GetDependenciesFn>("GetDependencies")(host);
  // The list ends at a null pointer. A null list and one that ends at once both count as none, and
  // the loop below then prints nothing.
  if (dependencies == nullptr || *dependencies == nullptr) out << " none";
  for (; dependencies != nullptr && *dependencies != nullptr; ++dependencies) {
    out << " " << Utf16ToUtf8(*dependencies);
  }
  out << "\n";
}

// Fetches and prints the three menus in turn, with one session and one EditData serving them all.
void PrintMenus(std::ostream& out, fusion_host::Plugin& plugin) {
  fusion_host::EditorSession session(plugin);
  fusion::EditData* editData = session.NewEditData();
  static const struct {
    const char* title;
    const char* exportName;
  } kMenus[] = {{"Action menu", "GetActionMenu"},
                {"Condition menu", "GetConditionMenu"},
                {"Expression menu", "GetExpressionMenu"}};
  for (const auto& menu : kMenus) {
    // The handle is held until the end of this turn of the loop, so it outlasts the PrintMenu call
    // that reads the menu.
    const fusion_host::OwnedMenu handle(
        plugin.Export<fusion::GetMenuFn>(menu.exportName)(&plugin.Editor(), nullptr, editData));
    out << "\n" << menu.title << "\n";
    PrintMenu(out, handle.get(), "  ");
  }
}

// The file code is looked at only for actions and conditions: an expression's text parameter
// prints as "text" whatever its code. A parameter that is not text prints as "number".
std::string ParamTypeName(AceKind kind, const AceParam& param) {
  if (param.kind == ParamKind::Text) {
    return kind != AceKind::Expression && param.code == fusion::ace::kParamFile ? "file" : "text";
  }
  return "number";
}

void PrintEntries(std::ostream& out, const AceCatalog& catalog) {
  static const char* const kTitles[] = {"Actions", "Conditions", "Expressions"};
  // k serves both as the index into kTitles and as the AceKind, so the titles must stand in the
  // order of the enum's values.
  for (int k = 0; k < 3; ++k) {
    const auto kind = static_cast<AceKind>(k);
    out << "\n" << kTitles[k] << "\n";
    for (const AceEntry& entry : catalog.Entries(kind)) {
      out << "  " << entry.number << "  " << entry.title;
      if (kind == AceKind::Condition) out << (IsTriggered(entry) ? "  (triggered)" : "");
      if (kind == AceKind::Expression) out << "  -> " << ReturnName(entry);
      out << "\n";
      for (std::size_t i = 0; i < entry.params.size(); ++i) {
        // Parameters are numbered from 0, so the first one prints as "%0".
        out << "      %" << i << " " << entry.params[i].prompt << " ("
            << ParamTypeName(kind, entry.params[i]) << ")\n";
      }
    }
  }
}

// A property with a value prints that value; checked is looked at only when there is none, and
// then prints as "ticked" or "not ticked".
void PrintProperties(std::ostream& out, fusion_host::Plugin& plugin) {
  out << "\nProperties\n";
  for (const PropertyView& property : ReadProperties(plugin)) {
    out << "  " << property.index << "  " << property.title << "  ("
        << PropertyTypeName(property.type) << ", default "
        << (property.value     ? *property.value
            : property.checked ? "ticked"
                               : "not ticked")
        << ")\n";
    if (!property.info.empty()) out << "      " << property.info << "\n";
  }
}

}  // namespace

// Parses the arguments first, so a usage fault is thrown before the plugin is loaded. One loaded
// plugin then serves every part of the report.
int InspectCommand(const std::vector<std::string>& args) {
  std::string render;
  std::string plugin = DefaultPluginPath();
  ParseArguments(
      args,
      {{"--render", true, [&render](const std::string& value) { render = value; }},
       PluginOption(plugin)},
      [](const std::string& arg) { throw UsageError("unexpected argument '" + arg + "'"); });

  const std::unique_ptr<fusion_host::Plugin> loaded = LoadPlugin(plugin);
  PrintInformation(std::cout, *loaded);
  PrintMenus(std::cout, *loaded);
  PrintEntries(std::cout, AceCatalog(*loaded));
  PrintProperties(std::cout, *loaded);
  // The picture comes last: when it cannot be written, the exception passes to the caller after
  // the text report has been printed.
  if (!render.empty()) {
    const fusion::Rect rect = RenderEditorDisplay(*loaded, render);
    std::cout << "\nEditor display: " << render << " (" << rect.right - rect.left << " x "
              << rect.bottom - rect.top << ")\n";
  }
  return 0;
}

}  // namespace fetchling::tools
