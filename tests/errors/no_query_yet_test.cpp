// A new object: no query has completed and none runs.
#include <gtest/gtest.h>

#include "fusion_host/instance.hpp"
#include "support/game.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling_test::ErrorEvent;
using fetchling_test::OwnPlugin;
using fetchling_test::TextOf;
using fusion_host::Instance;

TEST(NoQueryYet, LastQueryReadersReportThatNothingCompleted) {
  Instance instance(OwnPlugin());
  std::vector<ErrorEvent> events;
  fetchling_test::RecordErrors(instance, events);
  // Each reader is paired with the action text its error event must carry. The message itself is
  // the same for all of them.
  const struct {
    int expression;
    std::u16string action;
  } readers[] = {
      {fetchling_test::kRequestParam, u"Reading a POST parameter"},
      {fetchling_test::kRequestQueryMethod, u"Reading query method"},
      {fetchling_test::kRequestContentType, u"Reading last request body content-type"},
      {fetchling_test::kResponseContentType, u"Reading last response body content-type"},
      {fetchling_test::kResponseContent, u"Reading last response body as text"},
      {fetchling_test::kResponseDownloadToPath, u"Reading response download-to path"},
  };
  std::vector<ErrorEvent> expected;
  for (const auto& reader : readers) {
    std::vector<fusion_host::Param> params;
    // Only this reader is given a parameter, the name to look up; the others are called with an
    // empty list.
    if (reader.expression == fetchling_test::kRequestParam) params.push_back(std::u16string(u"k"));
    EXPECT_EQ(TextOf(instance.Expression(reader.expression, params)), u"<error>");
    expected.push_back({u"No request has completed yet.", reader.action});
  }
  // This reader answers with an integer, so its failure value is -1 instead of the text "<error>".
  // It still queues an error like the text readers.
  EXPECT_EQ(instance.Expression(fetchling_test::kResponseSizeInBytes).integer, -1);
  expected.push_back({u"No request has completed yet.", u"Reading response content size"});
  // The query name and the two conditions have plain answers for a new object. Nothing is added to
  // the expected list for them, so an error event from any of the three would fail the final
  // comparison.
  EXPECT_EQ(TextOf(instance.Expression(fetchling_test::kQueryName)), u"(none)");
  EXPECT_FALSE(instance.Condition(fetchling_test::kLastQueryHadFileUpload));
  EXPECT_FALSE(instance.Condition(fetchling_test::kLastQueryHadFileDownload));
  // Errors arrive one per frame, so all seven are drained first: six from the table and one for
  // the size. Comparing whole vectors then checks count, order and texts together.
  fetchling_test::RunUntilIdle(instance);
  EXPECT_EQ(events, expected);
}

// The property "Errors when no matching queries" is bit 1 of the editor data's check bits.
TEST(NoQueryYet, ProgressReportsNoMatchOnlyWhenThePropertyIsOn) {
  const std::u16string prefix = u"dl";
  const std::u16string noMatch = u"Couldn't find any queries with name starting with \"dl\".";
  // 0x05 is binary 101, which leaves bit 1 clear while its neighbours are set; 0x02 sets bit 1
  // alone. A test of the wrong bit would therefore fail in one round or the other.
  for (const std::uint8_t checkBits : {0x05, 0x02}) {
    SCOPED_TRACE(checkBits);
    std::vector<std::uint8_t> editData =
        fusion_host::MakeEditData(OwnPlugin().Infos().editDataSize, {});
    // The byte is changed before the instance is built, because the block is handed over in the
    // constructor.
    editData[fusion::kPropertyAreaOffset] = checkBits;
    Instance instance(OwnPlugin(), editData);
    std::vector<ErrorEvent> events;
    fetchling_test::RecordErrors(instance, events);
    // The first three counters return 0 without an error even when the property is on. Only the
    // two byte counters here and the two percentages below report a missing match, which gives
    // four events.
    for (int counter :
         {fetchling_test::kRunningTotalQueries, fetchling_test::kRunningDownloadingQueries,
          fetchling_test::kRunningUploadingQueries, fetchling_test::kRunningNumBytesDownloaded,
          fetchling_test::kRunningNumBytesUploaded}) {
      EXPECT_EQ(instance.Expression(counter, {prefix}).integer, 0);
    }
    for (int percent :
         {fetchling_test::kRunningPercentDownloaded, fetchling_test::kRunningPercentUploaded}) {
      EXPECT_EQ(instance.Expression(percent, {prefix}).number, 0.0f);
    }
    // Cancelling with a prefix that matches nothing adds no event, whatever the property says.
    instance.Action(fetchling_test::kCancelQueries, {prefix, 1});
    fetchling_test::RunUntilIdle(instance);
    if (checkBits & 0x02) {
      EXPECT_EQ(events, (std::vector<ErrorEvent>{
                            {noMatch, u"Getting query/queries progress in bytes downloaded"},
                            {noMatch, u"Getting query/queries progress in bytes uploaded"},
                            {noMatch, u"Getting query/queries progress in percentage downloaded"},
                            {noMatch, u"Getting query/queries progress in percentage uploaded"}}));
    } else {
      EXPECT_TRUE(events.empty());
    }
  }
}

}  // namespace
