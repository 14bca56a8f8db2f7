// The query record: its initial state, its own cancellation, and the streams it closes.
#include "query/query_record.hpp"

#include <cpprest/containerstream.h>
#include <cpprest/filestream.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/open_files.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::query::BodyKind;
using fetchling::query::QueryRecord;

TEST(QueryRecord, StartsEmptyAndUncancelled) {
  QueryRecord record;
  EXPECT_TRUE(record.request.url.empty());
  EXPECT_EQ(record.request.bodyKind, BodyKind::None);
  EXPECT_FALSE(record.failed || record.finished || record.deleteIncompleteDownload);
  const fetchling::query::QueryProgress& progress = record.progress;
  // The counters are compared as one sum, which is enough to show that they start at zero.
  EXPECT_EQ(progress.bytesUploaded + progress.bytesDownloaded + progress.uploadTotal +
                progress.downloadTotal,
            0u);
  EXPECT_FALSE(record.cancelToken.is_canceled());
  // The parameter container exists from the start, so code may add to it without creating it.
  // ASSERT stops the test here because the next line dereferences the pointer.
  ASSERT_NE(record.request.postParameters, nullptr);
  EXPECT_TRUE(record.request.postParameters->empty());
}

// Each record has its own cancel source, with its token tied to it; a source shared between
// records would let one cancellation end unrelated queries.
TEST(QueryRecord, CancellingOneLeavesTheOthers) {
  QueryRecord first;
  QueryRecord second;
  first.cancelSource.cancel();
  EXPECT_TRUE(first.cancelToken.is_canceled());
  EXPECT_FALSE(second.cancelToken.is_canceled());
}

// There is no explicit check: the test passes when the destructor returns without hanging or
// crashing.
TEST(QueryRecord, DestroyingARecordThatNeverRanReleasesItsBody) {
  auto record = std::make_unique<QueryRecord>();
  record->request.bodyStream =
      concurrency::streams::bytestream::open_istream(std::vector<std::uint8_t>{1, 2, 3});
  record->request.bodyKind = BodyKind::Memory;
  record.reset();  // nothing to wait for and nothing to report
}

TEST(QueryRecord, DestroyingARecordClosesItsDownloadFile) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "download.bin";
  auto record = std::make_unique<QueryRecord>();
  // Opening is asynchronous, so get() waits until the file is really open before the record takes
  // the stream.
  record->response.downloadFileStream =
      concurrency::streams::file_stream<std::uint8_t>::open_ostream(path.native()).get();
  // This shows that HoldsOpen can detect the open file; without it the final check could pass
  // without proving anything.
  ASSERT_TRUE(fetchling_test::HoldsOpen(path));
  record.reset();
  // The closing is requested, not waited for: wait for it here with a generous bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The loop ends as soon as the file is closed. If the bound passes first, the check below fails
  // instead of the test hanging.
  while (fetchling_test::HoldsOpen(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(fetchling_test::HoldsOpen(path));
}

}  // namespace
