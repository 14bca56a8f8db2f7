// The numbers of the object's actions, conditions and expressions that the tools call
// themselves, as the definition document numbers them.
#pragma once

namespace fetchling::tools {

enum Action : int {
  kAddItem = 0,
  kAddEncodedItem = 1,
  kSetBodyText = 2,
  kSetBodyFile = 3,
  kDownloadTo = 5,
  kRunQuery = 7,
  kCancelQueries = 8,
};

enum Condition : int {
  kOnErrorOccurred = 0,
  kLastQueryHadFileDownload = 2,
  kOnAnyQueryCompleted = 3,
};

enum Expression : int {
  kErrorText = 0,
  kErrorAction = 1,
  kResponseContent = 6,
  kResponseDownloadToPath = 7,
  kResponseSizeInBytes = 8,
  kRunningTotalQueries = 12,
  kRunningPercentDownloaded = 15,
  kRunningPercentUploaded = 16,
  kRunningNumBytesDownloaded = 17,
  kRunningNumBytesUploaded = 18,
};

}  // namespace fetchling::tools
