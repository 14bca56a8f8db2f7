// `fetchling play`: scripted games, their JSON-lines output, and the scripts it refuses.
#include <gtest/gtest.h>

#include <regex>

#include "server/loopback_server.hpp"
#include "support/temp_folder.hpp"
#include "tools/tool_process.hpp"

namespace fetchling_test {
namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::Reply;

// `script` written to a file of its own, played against `server` with --json.
ToolOutcome Play(const LoopbackServer& server, const std::string& script,
                 const std::vector<std::string>& extra = {}) {
  // Lives until RunTool has returned its outcome, so the script stays on disk for the whole run
  // and is removed on the way out.
  TempFolder folder;
  // `${SERVER}` in a script is replaced by the tool from this --var, not by C++: in the raw
  // strings below it is plain text. The address is given without a path, so scripts append their
  // own, as in `${SERVER}/echo`.
  std::vector<std::string> args{"play",
                                folder.Write("game.json", script).string(),
                                "--json",
                                "--fps",
                                "1000",
                                "--var",
                                "SERVER=" + server.Url("")};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunTool(args);
}

// `script` played against `server` with the readable log; `folder` holds it and its files.
ToolOutcome PlayReadable(const LoopbackServer& server, const TempFolder& folder,
                         const std::string& script) {
  // The folder belongs to the caller, so files put there beforehand lie next to the script and can
  // be named as `${SCRIPT_DIR}/...`. Without --json the tool prints its readable log.
  return RunTool({"play", folder.Write("game.json", script).string(), "--fps", "1000", "--var",
                  "SERVER=" + server.Url("")});
}

// Frame numbers depend on how fast the network answers.
std::string WithoutFrameNumbers(const std::string& out) {
  // Replaces the digits after `"frame": ` or `"frames": ` by F: `{"frame": 12, "condition": 3}`
  // becomes `{"frame": F, "condition": 3}`. Step, condition and expression numbers are left alone,
  // since the tests compare them exactly.
  return std::regex_replace(out, std::regex("(\"frames?\": )[0-9]+"), "$1F");
}

// Plays one script through two queries, a null parameter, and the destruction and re-creation of
// the object, then compares the complete output. The keys under "on" are condition numbers; the
// entries under "4" are told apart by their query name parameter.
TEST(Play, HandlersWaitsAndResultsAsJsonLines) {
  LoopbackServer server;
  // Steps count from 0, so the first `{"expression": 12}` is step 3 in the output. The name
  // prefixes match whatever their case: "FORM" handles the query named "form", and "NAME" finds
  // the item added as "Name". The memory parameter's size of 6 is the length of "SAVE:7".
  const ToolOutcome outcome = Play(server, R"({
    "on": {
      "0": [{"expression": 0}],
      "3": [{"expression": 19}],
      "4": [{"params": ["FORM"], "then": [{"expression": 2, "params": ["NAME"]}]},
            {"params": ["save"], "then": [{"expression": 4}, {"condition": 1}]}]
    },
    "steps": [
      {"action": 0, "params": ["Name", "Ada"]},
      {"action": 7, "params": ["POST", "${SERVER}/echo", "form"]},
      {"wait": 3, "timeout_ms": 30000},
      {"expression": 12, "params": [""]},
      {"action": 4, "params": [{"memory": "SAVE:7"}, 6, "application/octet-stream"]},
      {"action": 7, "params": ["PUT", "${SERVER}/echo", "save"]},
      {"wait": 3, "timeout_ms": 30000},
      {"expression": 15, "params": [""]},
      {"action": 0, "params": [null, "x"]},
      {"destroy": true},
      {"frames": 2},
      {"create": {"properties": [1]}},
      {"expression": 19},
      {"expression": 17, "params": ["none"]},
      {"frames": 2}
    ]
  })");
  // The null text at step 8 brings up a message box but does not make the run fail: the script
  // goes on and ends with status 0.
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The whole output is compared, so the order is checked as well. Handler lines carry a frame and
  // step lines a step. The handlers for "form" print before step 3 because they run while step 2
  // waits. The error from step 13 is printed after that step's own line, as its condition 0 is
  // raised in the frames that follow.
  EXPECT_EQ(WithoutFrameNumbers(outcome.out),
            "{\"frame\": F, \"condition\": 3, \"results\": [\"form\"]}\n"
            "{\"frame\": F, \"condition\": 4, \"results\": [\"Ada\"]}\n"
            "{\"step\": 3, \"expression\": 12, \"result\": 0}\n"
            "{\"frame\": F, \"condition\": 3, \"results\": [\"save\"]}\n"
            "{\"frame\": F, \"condition\": 4, \"results\": [\"application/octet-stream\", false]}\n"
            "{\"step\": 7, \"expression\": 15, \"result\": 0}\n"
            "{\"box\": {\"text\": \"Error calling action/condition: null pointer given as string "
            "parameter.\", \"caption\": \"Tavrin - ActionOrCondition() error\"}}\n"
            "{\"step\": 12, \"expression\": 19, \"result\": \"(none)\"}\n"
            "{\"step\": 13, \"expression\": 17, \"result\": 0}\n"
            "{\"frame\": F, \"condition\": 0, \"results\": [\"Couldn't find any queries with "
            "name starting with \\\"none\\\".\"]}\n"
            "{\"done\": true, \"frames\": F}\n");
  const auto received = server.Received();
  // Just the POST and the PUT reached the server. The check must stop the test on failure, because
  // the next line reads the second entry.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].body, "SAVE:7") << "the memory block's bytes";
}

// Each case lists fragments of the log rather than all of it, since the readable log also holds
// lines that vary from run to run.
TEST(Play, TheReadableLogSaysWhatHappened) {
  LoopbackServer server;
  // Answered once the whole upload is in, and only after a while: meanwhile the upload is what
  // the progress shows.
  Reply late;
  late.headDelay = std::chrono::milliseconds(500);
  server.Route("/late", fetchling::testing::Always(late));
  TempFolder folder;
  // 4 << 20 is 4194304 bytes, which is what the progress line in the last case shows as 4.0 MiB.
  folder.Write("upload.bin", std::string(4 << 20, 'u'));
  const struct {
    const char* what;
    std::string script;
    std::vector<std::string> lines;  // each found in stdout, up to its line end
  } cases[] = {
      {"a wait for a condition with a parameter holds for any query",
       R"({"steps": [{"action": 7, "params": ["GET", "${SERVER}/echo", "q"]}, {"wait": 4}]})",
       {"step 1: waited for condition 4: object : On query with name prefix (any) completed OK"}},
      {"a null text given to an action: the box, its meaning and its call",
       R"({"steps": [{"action": 0, "params": [null, "x"]}]})",
       {"message box \"Tavrin - ActionOrCondition() error\": \"Error calling action/condition: "
        "null pointer given as string parameter.\"",
        "    the host gave a null text for a text parameter, so the object did not run the action "
        "or condition (a condition is false); the call: step 0, action 0: Add query item null = "
        "\"x\" (do not encode value)"}},
      {"a null text given to an expression in a handler",
       R"({"on": {"3": [{"expression": 9, "params": [null]}]},
           "steps": [{"action": 7, "params": ["GET", "${SERVER}/echo", "q"]}, {"wait": 3}]})",
       {"message box \"Tavrin - Expression() error\": \"Error calling expression: null pointer "
        "given as string parameter.\"",
        "    the host gave a null text for a text parameter, so the object did not run the "
        "expression (it gives an empty text or 0); the call: the handler on condition 3, "
        "expression 9: URLEncode$(null)"}},
      {"an upload's progress is the upload's",
       R"({"steps": [{"action": 3, "params": ["${SCRIPT_DIR}/upload.bin", "application/x-test"]},
                     {"action": 7, "params": ["PUT", "${SERVER}/late", "up"]},
                     {"wait": 3, "progress": "up"}]})",
       {"queries \"up\": [########################] 100.0% up  4.0 MiB up, 0 B down"}},
  };
  // The cases share the server and the folder, so upload.bin is there for the last one, while each
  // run overwrites game.json with its own script.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolOutcome outcome = PlayReadable(server, folder, c.script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    for (const std::string& line : c.lines) {
      // The line break ties the match to the end of a line but not to its start, so whatever the
      // log puts before the text does not matter.
      EXPECT_NE(outcome.out.find(line + "\n"), std::string::npos)
          << "missing: " << line << "\nin:\n"
          << outcome.out;
    }
  }
}

// The object goes away inside the handler of the very event the script waits for, while another
// query is still unanswered. The wait must still count as met and the script must go on to create
// a new object.
TEST(Play, AHandlerDestroysTheObjectFromItsOwnEvent) {
  LoopbackServer server;
  Reply held;
  // Keeps the first query without an answer, so it is still running when the object is destroyed.
  held.hold = true;
  server.Route("/hold", fetchling::testing::Always(held));
  const ToolOutcome outcome = Play(server, R"({
    "on": {"3": [{"expression": 19}, {"destroy": true}]},
    "steps": [
      {"action": 7, "params": ["GET", "${SERVER}/hold", "held"]},
      {"action": 7, "params": ["GET", "${SERVER}/echo", "done"]},
      {"wait": 3, "timeout_ms": 30000},
      {"frames": 2},
      {"create": {}},
      {"expression": 19}
    ]
  })");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // There is one line for condition 3, so the held query raised nothing after its object was gone.
  // The handler's destroy step shows as "destroyed" on that line instead of as a result. The new
  // object starts afresh: its expression 19 gives "(none)", not "done".
  EXPECT_EQ(WithoutFrameNumbers(outcome.out),
            "{\"frame\": F, \"condition\": 3, \"results\": [\"done\"], \"destroyed\": true}\n"
            "{\"step\": 5, \"expression\": 19, \"result\": \"(none)\"}\n"
            "{\"done\": true, \"frames\": F}\n");
}

// The script is well formed and fails only while it runs, which gives status 1; a script refused
// beforehand gives 2.
TEST(Play, AWaitThatTimesOutFailsNamingItsStep) {
  LoopbackServer server;
  Reply held;
  held.hold = true;
  server.Route("/hold", fetchling::testing::Always(held));
  // The held query never completes, so condition 3 cannot be raised and the 100 ms limit ends the
  // wait. The wait is the second step, hence "step 1" in the message.
  const ToolOutcome outcome = Play(server, R"({"steps": [
      {"action": 7, "params": ["GET", "${SERVER}/hold", "held"]},
      {"wait": 3, "timeout_ms": 100}]})");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("step 1: condition 3 was not raised within 100 ms"), std::string::npos)
      << outcome.err;
  // The closing "done" line is printed for finished games only, so a reader of the JSON lines can
  // tell that this one was cut off.
  EXPECT_EQ(outcome.out.find("\"done\""), std::string::npos);
}

TEST(Play, MalformedScriptsAreRefusedBeforeAnyStepRuns) {
  LoopbackServer server;
  // Each script asks the server first, so a script run before it was read whole would show.
  const std::string ask = R"({"action": 7, "params": ["GET", "${SERVER}/echo", ""]}, )";
  // Where `ask` comes first it is step 0 and the faulty step after it is step 1. In the destroy
  // case, two valid steps lie between, so the fault is at step 3. The value 1e39 is a valid JSON
  // number but larger than a 32-bit float can hold, about 3.4e38, so it is refused like a wrong
  // type. Faults in handlers are named by condition and by their step within the handler.
  const struct {
    std::string script;
    std::string message;
  } cases[] = {
      {"{\"steps\": [", "the script is not JSON: "},
      {"[1]", "a script is a JSON object"},
      {R"({"steps": 3})", "the script: \"steps\" must be a list"},
      {"{\"steps\": [" + ask + R"({"action": 27}]})",
       "step 1: the object has no action 27 (its numbers go from 0 to 26)"},
      {"{\"steps\": [" + ask + R"({"action": 7, "params": ["GET", "x"]}]})",
       "step 1: action 7 takes 3 parameters, not 2"},
      {"{\"steps\": [" + ask + R"({"action": 8, "params": ["dl", "1"]}]})",
       "step 1: parameter %1 of action 8 must be a 32-bit number or {\"memory\": TEXT}, not a "
       "text"},
      {"{\"steps\": [" + ask + R"({"action": 8, "params": ["dl", 1e39]}]})",
       "step 1: parameter %1 of action 8 must be a 32-bit number or {\"memory\": TEXT}, not a "
       "number"},
      {"{\"steps\": [" + ask + R"({"expression": 9, "params": [4]}]})",
       "step 1: parameter %0 of expression 9 must be a text or null, not a number"},
      {"{\"steps\": [" + ask + R"({"wait": 1}]})",
       "step 1: condition 1 is not triggered: the object never raises it"},
      {"{\"steps\": [" + ask + R"({"destroy": true}, {"frames": 1}, {"expression": 19}]})",
       "step 3: there is no object: the script destroyed it"},
      {"{\"steps\": [" + ask + R"({"acton": 1}]})",
       "step 1: a step has one of \"action\", \"condition\", \"expression\", \"frames\", \"wait\", "
       "\"destroy\" or \"create\""},
      {"{\"steps\": [" + ask + R"({"frames": 1, "params": []}]})",
       "step 1: unknown member \"params\""},
      {R"({"on": {"3": [{"frames": 1}]}, "steps": [)" + ask + "{\"frames\": 1}]}",
       "\"on\" 3, step 0: a handler runs only action, condition, expression and destroy steps"},
      {R"({"on": {"3": [{"destroy": true}, {"expression": 19}]}, "steps": [)" + ask +
           "{\"frames\": 1}]}",
       "\"on\" 3, step 1: a handler has no object after its \"destroy\" step"},
      {R"({"on": {"4": [{"expression": 19}]}, "steps": []})",
       "\"on\" 4: condition 4 takes 1 parameter, not 0"},
      {"{\"steps\": [" + ask + R"({"action": 5, "params": ["${NOWHERE}/x"]}]})",
       "step 1: unknown variable ${NOWHERE}; give it with --var NOWHERE=VALUE"},
      {R"({"properties": [6], "steps": []})",
       "\"properties\": a property index must be a whole number from 0 to 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ToolOutcome outcome = Play(server, c.script);
    // Status 2 with nothing on stdout means the script was refused as a whole: not even the valid
    // steps before the fault left a line.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    // The message is looked for right after the script's file name and may go on after the
    // expected text, as with the JSON parser's own details in the first case.
    EXPECT_NE(outcome.err.find("game.json: " + c.message), std::string::npos) << outcome.err;
  }
  // One server serves all the cases, so a single request from any of them would show here.
  EXPECT_TRUE(server.Received().empty()) << "no step ran";
}

}  // namespace
}  // namespace fetchling_test
