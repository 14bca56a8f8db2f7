// Reading a subcommand's arguments: options from a table, the other arguments in order, and
// numbers within their bounds. Whatever does not fit is a UsageError, which ends the program
// with exit status 2; --help or -h among the options is a HelpRequest, which prints the usage.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fetchling::tools {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown before any option is applied, so that --help works whatever else is on the line.
class HelpRequest : public std::exception {};

struct Option {
  std::string name;  // "--name"
  bool takesValue = true;
  std::function<void(const std::string& value)> apply;  // value is "" for a flag
};

// Applies the options of `args` in their order and hands every other argument to `positional`;
// throws HelpRequest first when --help or -h stands where an option may.
void ParseArguments(const std::vector<std::string>& args, const std::vector<Option>& options,
                    const std::function<void(const std::string&)>& positional);

// `text` as a decimal integer within [min, max]; `what` names it in the error.
long long ParseInteger(const std::string& text, const std::string& what, long long min,
                       long long max);

// "KEY=VALUE" split at its first '='; `option` names it in the error.
std::pair<std::string, std::string> SplitAssignment(const std::string& text,
                                                    const std::string& option);

}  // namespace fetchling::tools
