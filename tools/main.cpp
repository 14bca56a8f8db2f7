// `fetchling SUBCOMMAND ...`: picks the subcommand; each lives in its own file.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "commands.hpp"

namespace {

using fetchling::tools::UsageError;

struct Subcommand {
  const char* name;
  int (*run)(const std::vector<std::string>&);
  const char* usage;
};

const Subcommand kSubcommands[] = {
    {"run", &fetchling::tools::RunCommand,
     "run [METHOD] URL [--name N] [--param KEY=VALUE]... [--param-encode KEY=VALUE]...\n"
     "      [--body TEXT | --body-file PATH] [--content-type TYPE] [--download PATH]\n"
     "      [--cancel-after MS] [--property NAME]... [--quiet] [--fps N] [--plugin PATH]"},
    {"play", &fetchling::tools::PlayCommand,
     "play SCRIPT.json [--json] [--var NAME=VALUE]... [--fps N] [--plugin PATH]"},
    {"inspect", &fetchling::tools::InspectCommand, "inspect [--render PATH.png] [--plugin PATH]"},
    {"serve", &fetchling::tools::ServeCommand, "serve [--port P]"},
};

int Usage(std::FILE* out) {
  std::fputs("usage:\n", out);
  for (const Subcommand& subcommand : kSubcommands)
    std::fprintf(out, "  fetchling %s\n", subcommand.usage);
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage(stderr);
  if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") return Usage(stdout);
  for (const Subcommand& subcommand : kSubcommands) {
    if (args[0] != subcommand.name) continue;
    try {
      return subcommand.run(std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const UsageError& error) {
      std::fprintf(stderr, "fetchling %s: %s\nusage: fetchling %s\n", subcommand.name, error.what(),
                   subcommand.usage);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "fetchling %s: %s\n", subcommand.name, error.what());
    }
    return 2;
  }
  std::fprintf(stderr, "fetchling: no subcommand '%s'\n", args[0].c_str());
  return Usage(stderr);
}
