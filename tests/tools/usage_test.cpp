// `fetchling` and its subcommands asked for help or given what they cannot take: help on stdout
// with exit status 0, a usage fault as one line of reason and the usage with exit status 2.
#include <gtest/gtest.h>

#include "tools/tool_process.hpp"

namespace fetchling_test {
namespace {

TEST(Usage, HelpAndUsageFaultsOfEverySubcommand) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // how stdout starts
    std::string err;  // how stderr starts
  } cases[] = {
      {{"run", "--help"}, 0, "usage: fetchling run [METHOD] URL ", ""},
      {{"play", "-h"}, 0, "usage: fetchling play SCRIPT.json ", ""},
      {{"inspect", "--help"}, 0, "usage: fetchling inspect [--render PATH.png] ", ""},
      {{"serve", "--help"}, 0, "usage: fetchling serve [--port P] [--https [--certificate ", ""},
      // Asked for, help wins over whatever else is wrong on the line.
      {{"serve", "--port", "x", "--help"}, 0, "usage: fetchling serve", ""},
      {{"--help"}, 0, "usage:\n  fetchling run ", ""},
      {{"--version"}, 0, "fetchling " FETCHLING_VERSION "\n", ""},
      {{"serve", "--port", "x"},
       2,
       "",
       "fetchling serve: --port must be a whole number from 0 to 65535, not 'x'\n"
       "usage: fetchling serve [--port P] "},
      {{"serve", "--key", "server.key"},
       2,
       "",
       "fetchling serve: --certificate and --key go together, with --https\n"},
      {{"serve", "--file", "ca.crl=ca.crl"},
       2,
       "",
       "fetchling serve: --file takes ROUTE=PATH with a route that starts with '/'\n"},
      {{"inspect", "extra"},
       2,
       "",
       "fetchling inspect: unexpected argument 'extra'\nusage: fetchling inspect "},
      {{"play", "--fly"}, 2, "", "fetchling play: unknown option --fly\nusage: fetchling play "},
      {{"play", "--var", "--help"}, 2, "", "fetchling play: --var wants KEY=VALUE, not '--help'\n"},
      {{}, 2, "", "fetchling: give a subcommand\nusage:\n"},
      {{"fly"}, 2, "", "fetchling: no subcommand 'fly'\nusage:\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ToolOutcome outcome = RunTool(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out.compare(0, c.out.size(), c.out), 0) << outcome.out;
    EXPECT_EQ(outcome.err.compare(0, c.err.size(), c.err), 0) << outcome.err;
    // Help goes to stdout alone, a usage fault to stderr alone.
    EXPECT_EQ(c.out.empty(), outcome.out.empty()) << outcome.out;
    EXPECT_EQ(c.err.empty(), outcome.err.empty()) << outcome.err;
  }
}

TEST(Usage, PlayHelpSaysWhatAHostCallBoxMeans) {
  const ToolOutcome outcome = RunTool({"play", "--help"});
  ASSERT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("\"Tavrin - ActionOrCondition() error\""), std::string::npos)
      << outcome.out;
}

}  // namespace
}  // namespace fetchling_test
