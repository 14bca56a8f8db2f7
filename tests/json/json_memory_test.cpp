// Memory running out at any allocation of reading a text as JSON, json-parser's own included,
// ends in std::bad_alloc: no crash, no half-built document, and (under AddressSanitizer) nothing
// leaked. json-parser's default allocator crashes when the block of the root's members fails
// in its second pass.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "allocation_failure.hpp"
#include "json/json_arena.hpp"
#include "json/parsed_json.hpp"
#include "text/utf.hpp"

namespace fetchling_test {
namespace {

// Enough values that both of json-parser's passes take several blocks of the arena.
std::u16string BigDocument() {
  std::string text = "{\"rows\": [";
  for (int i = 0; i < 3000; ++i) {
    text += (i ? "," : "") + std::string("{\"id\": ") + std::to_string(i) + ", \"name\": \"row " +
            std::to_string(i) + "\", \"tags\": [1.5, true, null]}";
  }
  return fetchling::text::Utf8ToUtf16(text + "], \"end\": \"\\u00e9\"}");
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
  EXPECT_GT(refused, 20) << "the arena's blocks in both passes were each refused once";
}

// The one block whose failure json-parser cannot survive, that of the root's members in its second
// pass, is the arena's reserve: for the text inside "[...]" it is one pointer, and it takes no
// allocation that could fail.
TEST(JsonWithoutMemory, TheRootsBlockNeedsNoAllocation) {
  AllocationFailure allocations;
  if (!allocations.Unavailable().empty()) GTEST_SKIP() << allocations.Unavailable();
  fetchling::json::JsonArena arena;
  json_settings settings = arena.Settings(0);
  allocations.FailAt(1);
  EXPECT_NE(settings.mem_alloc(sizeof(json_value*), 0, settings.user_data), nullptr);
  EXPECT_FALSE(allocations.Stop());
  allocations.FailAt(1);
  EXPECT_EQ(settings.mem_alloc(sizeof(json_value*), 0, settings.user_data), nullptr)
      << "the reserve serves once";
  EXPECT_TRUE(allocations.Stop());
}

}  // namespace
}  // namespace fetchling_test
