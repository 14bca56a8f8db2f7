// Small definition documents for tests, with one language whose arrays the test gives as JSON.
#pragma once

#include <string>

namespace fetchling_test {

struct DefinitionArrays {
  std::string actions = "[]";
  std::string conditions = "[]";
  std::string expressions = "[]";
  std::string properties = "[]";
};

std::string DefinitionText(const DefinitionArrays& arrays);

}  // namespace fetchling_test
