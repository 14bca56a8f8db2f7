/*
 * Goes over a subcommand's arguments twice: first for a help request, then to apply the options
 * and hand on the rest in order. Both passes use the same option table and step over an option's
 * value alike, so they agree on which words are values. ParseInteger and SplitAssignment serve the
 * option callbacks that need a number or a pair.
 */
#include "shared/command_line.hpp"

#include <algorithm>
#include <charconv>

namespace fetchling::tools {

namespace {

// The result points into `options`, so it holds only while that vector stays unchanged.
const Option* Find(const std::vector<Option>& options, const std::string& arg) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const Option& candidate) { return candidate.name == arg; });
  return found == options.end() ? nullptr : &*found;
}

bool AsksForHelp(const std::vector<std::string>& args, const std::vector<Option>& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") return true;
    // An option's value ("--body --help") is not a request for help.
    const Option* option = Find(options, args[i]);
    if (option != nullptr && option->takesValue) ++i;
  }
  return false;
}

}  // namespace

void ParseArguments(const std::vector<std::string>& args, const std::vector<Option>& options,
                    const std::function<void(const std::string&)>& positional) {
  if (AsksForHelp(args, options)) throw HelpRequest();
  // Nothing is undone on a fault: options that stand before an unknown one have already been
  // applied when UsageError is thrown.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options are "--word", or a letter after one dash ("-i"); a lone "-" is an argument.
    const bool isOption = arg.size() >= 2 && arg[0] == '-' && (arg[1] == '-' || arg.size() == 2);
    if (!isOption) {
      positional(arg);
      continue;
    }
    const Option* option = Find(options, arg);
    if (option == nullptr) throw UsageError("unknown option " + arg);
    if (!option->takesValue) {
      option->apply("");
      continue;
    }
    // The next word is the value even when it starts with a dash; only the end of the line counts
    // as a missing value.
    if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
    option->apply(args[++i]);
  }
}

long long ParseInteger(const std::string& text, const std::string& what, long long min,
                       long long max) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // Each test catches a different fault: `ec` a number too large for long long or no digits at
  // all, `ptr` leftovers as in "12x", and the bounds a value out of range. Leading spaces and a
  // plus sign are refused too, since from_chars does not skip them.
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
  // "a=b=c" gives "a" and "b=c"; "a=" gives an empty value and "=b" an empty key.
  return {text.substr(0, equals), text.substr(equals + 1)};
}

}  // namespace fetchling::tools
