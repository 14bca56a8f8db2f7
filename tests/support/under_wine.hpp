// Whether the test runs under Wine rather than on the system it was built for. Wine departs from
// Windows in a few documented behaviours; a test that meets one says so and skips, naming it.
#pragma once

namespace fetchling_test {

bool UnderWine();

}  // namespace fetchling_test
