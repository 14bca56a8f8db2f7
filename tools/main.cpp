// `fetchling SUBCOMMAND ...`: picks the subcommand; each lives in its own file.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "shared/byte_output.hpp"
#include "shared/command_line.hpp"
#include "shared/commands.hpp"

namespace {

using fetchling::tools::HelpRequest;
using fetchling::tools::UsageError;

// One row drives the dispatch, the usage list and the help. `name` is compared with the first
// argument, while `usage` is printed straight after "fetchling " and so has to repeat the name at
// its start.
struct Subcommand {
  const char* name;
  // Gets the arguments after the subcommand's name and returns the exit status; it may also throw,
  // which Run() turns into a message and a status.
  int (*run)(const std::vector<std::string>&);
  const char* usage;
  const char* help;  // shown after the usage by `fetchling SUBCOMMAND --help`
};

// The order here is the order of the general usage list. A `usage` text has no line end of its own
// because each place that prints it adds one; a `help` text must end with one, as Run() adds
// nothing after it.
const Subcommand kSubcommands[] = {
    {"run", &fetchling::tools::RunCommand,
     "run [METHOD] URL [--name N] [--param KEY=VALUE]... [--param-encode KEY=VALUE]...\n"
     "      [--body TEXT | --body-file PATH] [--content-type TYPE] [--download PATH]\n"
     "      [--field NAME=VALUE]... [--file-field NAME=PATH[;filename=F][;type=T]]...\n"
     "      [--header NAME:VALUE]... [--default-header NAME:VALUE]... [--timeout S]\n"
     "      [--max-redirects N] [--compressed] [--resume] [--only-if-changed]\n"
     "      [--retry N [--retry-wait MS] [--retry-any-method]]\n"
     "      [--cancel-after MS] [--property NAME]... [-i|--include] [--json PATH]... [--quiet]\n"
     "      [--proxy URL [--proxy-user NAME --proxy-password PASSWORD]] [--fps N] [--plugin PATH]",
     "One query, made as a game makes it: each option is one of the object's preparing actions,\n"
     "called in the order given, then \"Run query\" (method GET unless given). The response text\n"
     "goes to stdout, or \"saved N bytes to PATH\" for a download (\"not modified: kept PATH\"\n"
     "when --only-if-changed was answered 304); with -i it follows the status line and the\n"
     "response headers. --field and --file-field add multipart form fields (the file's name\n"
     "and type default to its own name and its extension's type). With --json PATH, the value\n"
     "at that path of the response's\n"
     "JSON (\"JSON_Text$(\") is printed instead of the text, a line for each --json given. Each\n"
     "\"On error occurred\" is printed on stderr as \"error:\" and \"while:\"; when a preparing\n"
     "action reports one, the query is not run.\n"
     "Exit status: 0 when the query completed and nothing was reported, 1 after an error or a\n"
     "cancelled query, 2 for a usage or setup fault.\n"},
    {"play", &fetchling::tools::PlayCommand,
     "play SCRIPT.json [--json] [--var NAME=VALUE]... [--fps N] [--plugin PATH]",
     "A scripted game (see the README's script format): the script is checked whole, then its\n"
     "steps run frame by frame and each step, handler and message box is logged on stdout\n"
     "(--json: one JSON object a line). ${NAME} in a script's texts is the --var value.\n"
     "A message box captioned \"Tavrin - ActionOrCondition() error\" or \"Tavrin - Expression()\n"
     "error\" is the object's answer to a host that gave no text (a script's null) for a text\n"
     "parameter: it did not run that call. The readable log names the call.\n"
     "Exit status: 0 when every step ran, 1 when a wait timed out, 2 for a malformed script or\n"
     "a usage fault.\n"},
    {"inspect", &fetchling::tools::InspectCommand, "inspect [--render PATH.png] [--plugin PATH]",
     "What the host editor shows of the object: its information, its menus with their command\n"
     "numbers, every action, condition and expression with its parameters, and its properties.\n"
     "--render writes the object's drawing in the editor window as a PNG.\n"},
    {"serve", &fetchling::tools::ServeCommand,
     "serve [--port P] [--https [--certificate PEM --key PEM]] [--file ROUTE=PATH]...\n"
     "      [--proxy [--proxy-user NAME --proxy-password PASSWORD]]",
     "The loopback test server on 127.0.0.1 (port 0: a free one). It prints its address, to put\n"
     "before a path (${SERVER}/echo), and serves /echo, /bytes?n=N&seed=S,\n"
     "/slow?n=N&seed=S&chunk=C&ms=D, /hold, /mirror, /flaky?fail=K&with=W (fails its first\n"
     "K requests, then answers), /versioned?n=N&seed=S&v=V, /login?user=U, /whoami, /cookies\n"
     "and /form until SIGINT or SIGTERM (on Windows: Ctrl+C,\n"
     "Ctrl+Break, or the end of standard input when that is a pipe). A request for any other\n"
     "path gets 404 and is noted on stderr.\n"
     "--https serves HTTPS with the given certificate and key (PEM), or else with test\n"
     "certificates made at start, whose CA file it names on stderr (where the build has TLS).\n"
     "--file serves the bytes of the file PATH at ROUTE (for example a CA's revocation list).\n"
     "--proxy also runs a forward proxy (http in absolute form, CONNECT tunnels for https) to\n"
     "127.0.0.1 only, whose address is the second line of stdout; with --proxy-user it answers\n"
     "407 to requests without that user name and password. Each request it answers is noted on\n"
     "stderr.\n"},
};

// The stream tells why the usage is shown: on stdout it was asked for, so the status is 0; on
// stderr it follows a fault, so the status is 2. The caller prints the reason first.
int Usage(std::FILE* out) {
  std::fputs("usage:\n", out);
  for (const Subcommand& subcommand : kSubcommands)
    std::fprintf(out, "  fetchling %s\n", subcommand.usage);
  std::fputs("  fetchling --version\n", out);
  std::fputs("`fetchling SUBCOMMAND --help` tells more of each.\n", out);
  return out == stdout ? 0 : 2;
}

// Handlers are tried in order, so the one for std::exception stays last: placed earlier, it would
// also take any of the others' types that derives from it.
int Run(const Subcommand& subcommand, const std::vector<std::string>& args) {
  try {
    // The subcommand's own status passes through unchanged, so a 1 from `run` after a failed query
    // stays a 1.
    return subcommand.run(args);
  } catch (const HelpRequest&) {
    // Whether help was asked for is decided while the subcommand runs, not here: `play -h` ends in
    // this handler, but in `play --var --help` the word is taken as the value of --var and ends as
    // a usage fault.
    std::printf("usage: fetchling %s\n\n%s", subcommand.usage, subcommand.help);
    return 0;
  } catch (const UsageError& error) {
    // For `serve --port x` this gives the reason, then the usage of `serve` alone, and goes on to
    // the shared return of 2.
    std::fprintf(stderr, "fetchling %s: %s\nusage: fetchling %s\n", subcommand.name, error.what(),
                 subcommand.usage);
  } catch (const std::exception& error) {
    // Any other failure is reported without the usage, since the form of the command line is not
    // what failed; the status is 2 here too.
    std::fprintf(stderr, "fetchling %s: %s\n", subcommand.name, error.what());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Stands before the first write, so that the usage, help and fault texts below go out under the
  // same setting as a subcommand's output.
  fetchling::tools::WriteStandardStreamsAsBytes();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Has to come before the tests below, which read args[0] without looking at the size.
  if (args.empty()) {
    std::fputs("fetchling: give a subcommand\n", stderr);
    return Usage(stderr);
  }
  // Only the first argument counts here: `fetchling run --help` has "run" there and so reaches the
  // subcommand, which answers with its own help.
  if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") return Usage(stdout);
  if (args[0] == "--version") {
    std::printf("fetchling %s\n", FETCHLING_VERSION);
    return 0;
  }
  for (const Subcommand& subcommand : kSubcommands) {
    // The name must match whole and in the same case, so "Run" finds nothing. The name itself is
    // dropped: from "serve --port 0" the subcommand gets "--port" and "0".
    if (args[0] == subcommand.name) return Run(subcommand, {args.begin() + 1, args.end()});
  }
  // Reached when no row matched: `fetchling fly` gets this line, then the general usage on stderr,
  // and exits with 2.
  std::fprintf(stderr, "fetchling: no subcommand '%s'\n", args[0].c_str());
  return Usage(stderr);
}
