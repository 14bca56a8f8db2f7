/*
 * Walks a subcommand's arguments, calling the matching option's callback or the positional one as
 * it reaches each, and turns number and KEY=VALUE texts into checked values. Whatever does not fit
 * leaves as a UsageError. Callbacks before a fault have already run.
 */
#include "command_line.hpp"

#include <algorithm>
#include <charconv>

namespace fetchling::tools {

void ParseArguments(const std::vector<std::string>& args, const std::vector<Option>& options,
                    const std::function<void(const std::string&)>& positional) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" and short forms such as "-i" go to the positional callback too.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      positional(arg);
      continue;
    }
    const auto option = std::find_if(options.begin(), options.end(), [&](const Option& candidate) {
      return candidate.name == arg;
    });
    if (option == options.end()) throw UsageError("unknown option " + arg);
    if (!option->takesValue) {
      option->apply("");
      continue;
    }
    if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
    // The next argument is taken whatever it looks like: in "--var --help" the value is "--help".
    option->apply(args[++i]);
  }
}

long long ParseInteger(const std::string& text, const std::string& what, long long min,
                       long long max) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // Comparing ptr with end refuses trailing characters, as in "80x"; ec covers overflow.
  if (text.empty() || result.ec != std::errc() || result.ptr != end || value < min || value > max) {
    throw UsageError(what + " must be a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not '" + text + "'");
  }
  return value;
}

std::pair<std::string, std::string> SplitAssignment(const std::string& text,
                                                    const std::string& option) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos)
    throw UsageError(option + " wants KEY=VALUE, not '" + text + "'");
  // Only the first '=' splits: "a=b=c" gives "a" and "b=c".
  return {text.substr(0, equals), text.substr(equals + 1)};
}

}  // namespace fetchling::tools
