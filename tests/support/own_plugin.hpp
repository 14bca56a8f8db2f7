// The built plug-in with the definition it carries, loaded and initialised once per program.
#pragma once

#include "fusion_host/plugin.hpp"

namespace fetchling_test {

fusion_host::Plugin& OwnPlugin();

// The object's numbers, as its definition lists them.
enum Condition : int {
  kOnErrorOccurred = 0,
  kLastQueryHadFileUpload = 1,
  kLastQueryHadFileDownload = 2,
  kOnAnyQueryCompleted = 3,
  kOnQueryWithPrefixCompleted = 4,
};

enum Expression : int {
  kErrorText = 0,
  kErrorAction = 1,
  kRequestParam = 2,
  kRequestQueryMethod = 3,
  kRequestContentType = 4,
  kResponseContentType = 5,
  kResponseContent = 6,
  kResponseDownloadToPath = 7,
  kResponseSizeInBytes = 8,
  kUrlEncode = 9,
  kUrlDecode = 10,
  kStringReplace = 11,
  kRunningTotalQueries = 12,
  kRunningDownloadingQueries = 13,
  kRunningUploadingQueries = 14,
  kRunningPercentDownloaded = 15,
  kRunningPercentUploaded = 16,
  kRunningNumBytesDownloaded = 17,
  kRunningNumBytesUploaded = 18,
  kQueryName = 19,
};

enum Action : int {
  kAddItem = 0,
  kAddEncodedItem = 1,
  kSetBodyText = 2,
  kSetBodyFile = 3,
  kSetBodyMemory = 4,
  kDownloadTo = 5,
  kRunQueryDeprecated = 6,
  kRunQuery = 7,
  kCancelQueries = 8,
};

}  // namespace fetchling_test
