/*
 * Builds a definition document by pasting the four arrays unchecked into fixed JSON text, so each
 * must already be valid JSON.
 */
#include "support/definition_text.hpp"

namespace fetchling_test {

std::string DefinitionText(const DefinitionArrays& arrays) {
  return R"({ "Identifier": "TEST", "Dependencies": "", "UK English": {
    "About": { "Name": "Test object" },
    "Actions": )" +
         arrays.actions + R"(, "Conditions": )" + arrays.conditions + R"(, "Expressions": )" +
         arrays.expressions + R"(, "Properties": )" + arrays.properties + "\n} }\n";
}

}  // namespace fetchling_test
