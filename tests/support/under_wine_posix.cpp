/*
 * Answers no to both Wine questions without asking the system.
 */
#include "support/under_wine.hpp"

namespace fetchling_test {

bool UnderWine() {
  return false;
}

bool UnderI386Emulator() {
  return false;
}

}  // namespace fetchling_test
