// The numbers of the object's actions, conditions and expressions, as its definition document
// lists them: what a game, a test or a tool passes to call them, and what the plug-in's routine
// table answers. Also the indexes of its property check boxes.
#pragma once

namespace fetchling::object_numbers {

enum Condition : int {
  kOnErrorOccurred = 0,
  kLastQueryHadFileUpload = 1,
  kLastQueryHadFileDownload = 2,
  kOnAnyQueryCompleted = 3,
  kOnQueryWithPrefixCompleted = 4,
  kJsonPathExists = 5,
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
  kResponseStatusCode = 20,
  kResponseStatusText = 21,
  kErrorQueryName = 22,
  kResponseHeader = 23,
  kResponseAllHeaders = 24,
  kResponseBodyByteCount = 25,
  kJsonText = 26,
  kJsonNumber = 27,
  kJsonCount = 28,
  kJsonMemberName = 29,
  kJsonQuote = 30,
  kResponseHeaderCount = 31,
  kResponseHeaderName = 32,
  kResponseHeaderValue = 33,
  kResponseNotModified = 34,
  kCookie = 35,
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
  kAddRequestHeader = 9,
  kSetTimeout = 10,
  kSetMaxRedirects = 11,
  kAcceptCompressed = 12,
  kResumeDownload = 13,
  kCopyBodyToMemory = 14,
  kRetryNextQuery = 15,
  kRetryAnyMethod = 16,
  kSetDefaultHeader = 17,
  kRemoveDefaultHeader = 18,
  kRemoveAllDefaultHeaders = 19,
  kDownloadOnlyIfChanged = 20,
  kSetProxy = 21,
  kClearCookies = 22,
  kSaveCookies = 23,
  kLoadCookies = 24,
  kAddFormTextField = 25,
  kAddFormFileField = 26,
};

enum Property : unsigned {
  kPermitDuplicatePostParams = 0,
  kErrorsWhenNoMatchingQueries = 1,
  kDeleteIncompleteDownloadsOnDestroy = 2,
  kErrorStatusesAreErrors = 3,
  kDeliverEveryPendingEventEachFrame = 4,
  kKeepCookiesBetweenQueries = 5,
};

}  // namespace fetchling::object_numbers
