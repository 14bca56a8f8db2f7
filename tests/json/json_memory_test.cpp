// Memory running out at any allocation of reading a text as JSON ends in std::bad_alloc: no crash,
// no half-built document, and (under AddressSanitizer) nothing leaked.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "allocation_failure.hpp"
#include "json/parsed_json.hpp"
#include "text/utf.hpp"

namespace fetchling_test {
namespace {

// Enough values that the shape's counts grow several times, with an object large enough to be
// indexed.
std::u16string BigDocument() {
  std::string text = "{\"rows\": [";
  for (int i = 0; i < 3000; ++i) {
    text += (i ? "," : "") + std::string("{\"id\": ") + std::to_string(i) + ", \"name\": \"row " +
            std::to_string(i) + "\", \"tags\": [1.5, true, null]}";
  }
  text += "], \"many\": {";
  for (int i = 0; i < 40; ++i)
    text += (i ? ",\"" : "\"") + std::to_string(i) + "\": " + std::to_string(i);
  return fetchling::text::Utf8ToUtf16(text + "}, \"end\": \"\\u00e9\"}");
}

TEST(JsonWithoutMemory, EveryFailedAllocationIsBadAlloc) {
  AllocationFailure allocations;
  if (!allocations.Unavailable().empty()) GTEST_SKIP() << allocations.Unavailable();
  const std::u16string text = BigDocument();
  int refused = 0;
  for (long n = 1; n < 100000; ++n) {
    bool threw = false;
    bool read = false;
    allocations.FailAt(n);
    try {
      const auto parsed = fetchling::json::ParsedJson::Parse(text);
      read = std::holds_alternative<std::unique_ptr<const fetchling::json::ParsedJson>>(parsed);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failed = allocations.Stop();
    SCOPED_TRACE("allocation " + std::to_string(n));
    ASSERT_EQ(threw, failed) << "a failed allocation is never taken in its stride";
    if (!failed) {
      EXPECT_TRUE(read);
      break;
    }
    ++refused;
  }
  EXPECT_GT(refused, 20) << "the counts as they grow, the nodes, the index and the stacks were "
                            "each refused once";
}

}  // namespace
}  // namespace fetchling_test
