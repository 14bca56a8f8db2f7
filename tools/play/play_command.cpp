// `fetchling play SCRIPT.json [--json] [--var NAME=VALUE]...`: a scripted game. The script is
// read and checked whole before its first step runs.
#include <filesystem>
#include <iostream>
#include <map>

#include "play/play_log.hpp"
#include "play/script.hpp"
#include "play/script_player.hpp"
#include "shared/ace_catalog.hpp"
#include "shared/command_line.hpp"
#include "shared/commands.hpp"
#include "shared/editor_properties.hpp"
#include "shared/loaded_plugin.hpp"
#include "shared/whole_file.hpp"

namespace fetchling::tools {

// Parses the arguments, loads the plugin, has the script checked against it, and only then builds
// the player that runs the steps.
int PlayCommand(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::map<std::string, std::string> variables;
  bool json = false;
  int framesPerSecond = kGameFramesPerSecond;
  std::string plugin = DefaultPluginPath();
  ParseArguments(args,
                 {{"--json", false, [&](const std::string&) { json = true; }},
                  {"--var", true,
                   [&](const std::string& value) {
                     const auto [name, text] = SplitAssignment(value, "--var");
                     // A repeated name keeps its last value: "--var a=1 --var a=2" leaves "2". A
                     // SCRIPT_DIR given here also stands, because the emplace further down does
                     // not overwrite.
                     variables[name] = text;
                   }},
                  FpsOption(framesPerSecond),
                  PluginOption(plugin)},
                 [&](const std::string& arg) { positional.push_back(arg); });
  // Counted after parsing, so options may stand before or after the script's path.
  if (positional.size() != 1) throw UsageError("give one script");
  const std::string& path = positional.front();
  // Scripts name the files beside them through ${SCRIPT_DIR}.
  variables.emplace("SCRIPT_DIR", std::filesystem::absolute(path).parent_path().string());

  const std::string text = ReadWholeFile(path, "script file");
  const std::unique_ptr<fusion_host::Plugin> loaded = LoadPlugin(plugin);
  const AceCatalog catalog(*loaded);
  const auto propertyCount = static_cast<unsigned>(ReadProperties(*loaded).size());
  Script script;
  try {
    script = ReadScript(text, catalog, propertyCount, variables);
  } catch (const ScriptError& error) {
    // Thrown again with the path in front, so the message tells which script is at fault.
    throw ScriptError(path + ": " + error.what());
  }

  const std::unique_ptr<PlayLog> log =
      json ? MakeJsonLog(std::cout) : MakeReadableLog(std::cout, catalog);
  ScriptPlayer player(*loaded, catalog, script, *log, framesPerSecond);
  try {
    player.Play();
  } catch (const PlayFailure& failure) {
    // Sends out the log written so far before the reason appears on stderr, which keeps the two in
    // order on a shared terminal.
    std::cout.flush();
    std::cerr << "fetchling play: " << path << ": " << failure.what() << "\n";
    // Caught here because Run in main.cpp would turn the exception into status 2.
    return 1;
  }
  return 0;
}

}  // namespace fetchling::tools
