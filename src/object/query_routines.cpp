// The game's actions and expressions about queries: each hands over to the query layer.
#include "object/run_object.hpp"

namespace fetchling::object {

// The flag is what sets this apart from AddQueryItemEncoded: false adds the value without
// encoding. The last argument names the action, in the wording that error reports use.
void RunObject::AddQueryItem(const char16_t* key, const char16_t* value) {
  queries.AddPostParameter(key, value, false, u"Adding query item without encode");
}

void RunObject::AddQueryItemEncoded(const char16_t* key, const char16_t* value) {
  queries.AddPostParameter(key, value, true, u"Adding query item with encode");
}

void RunObject::SetBodyText(const char16_t* body, const char16_t* contentType) {
  queries.SetBodyText(body, contentType);
}

void RunObject::SetBodyFile(const char16_t* path, const char16_t* contentType) {
  queries.SetBodyFile(path, contentType);
}

// The address and size go on as the host's signed 32-bit numbers; nothing here checks them or
// reads the memory.
void RunObject::SetBodyMemory(std::int32_t address, std::int32_t size,
                              const char16_t* contentType) {
  queries.SetBodyMemory(address, size, contentType);
}

void RunObject::SetDownloadToPath(const char16_t* path) {
  queries.SetDownloadToPath(path);
}

void RunObject::AddFormTextField(const char16_t* name, const char16_t* value) {
  queries.AddFormText(name, value);
}

// All four arguments have the same type, so the compiler does not notice two of them swapped: keep
// the order name, path, file name, content type.
void RunObject::AddFormFileField(const char16_t* name, const char16_t* path,
                                 const char16_t* fileName, const char16_t* contentType) {
  queries.AddFormFile(name, path, fileName, contentType);
}

// Takes no name, unlike RunQuery, and goes through an entry of its own in the query layer.
void RunObject::RunQueryDeprecated(const char16_t* method, const char16_t* address) {
  queries.RunDeprecated(method, address);
}

void RunObject::RunQuery(const char16_t* method, const char16_t* address, const char16_t* name) {
  queries.Run(method, address, name);
}

// The host passes a number for the flag: 0 keeps incomplete downloads, and any other value, 1 or
// -1 alike, asks for their deletion.
void RunObject::CancelQueries(const char16_t* prefix, std::int32_t deleteIncomplete) {
  queries.Cancel(prefix, deleteIncomplete != 0);
}

void RunObject::AddRequestHeader(const char16_t* name, const char16_t* value) {
  queries.AddHeader(name, value);
}

void RunObject::SetDefaultHeader(const char16_t* name, const char16_t* value) {
  queries.SetDefaultHeader(name, value);
}

void RunObject::RemoveDefaultHeader(const char16_t* name) {
  queries.RemoveDefaultHeader(name);
}

void RunObject::RemoveAllDefaultHeaders() {
  queries.RemoveAllDefaultHeaders();
}

void RunObject::DownloadOnlyIfChanged() {
  queries.DownloadOnlyIfChanged();
}

// Zero and negative numbers are passed on as the game gave them, so what they mean is settled in
// the query layer.
void RunObject::SetTimeout(std::int32_t seconds) {
  queries.SetTimeout(seconds);
}

void RunObject::SetMaxRedirects(std::int32_t redirects) {
  queries.SetMaxRedirects(redirects);
}

void RunObject::AcceptCompressed() {
  queries.AcceptCompressed();
}

void RunObject::ResumeDownload() {
  queries.ResumeDownload();
}

// The order matters, as both are plain integers: the number of retries, then the first wait in
// milliseconds.
void RunObject::RetryNextQuery(std::int32_t retries, std::int32_t firstWaitMs) {
  queries.RetryNext(retries, firstWaitMs);
}

void RunObject::RetryAnyMethod() {
  queries.RetryAnyMethod();
}

void RunObject::SetProxy(const char16_t* address, const char16_t* user, const char16_t* password) {
  queries.SetProxy(address, user, password);
}

// A query that has ended stays in the running list until its completion events have run, because
// HandleCompletion removes it only afterwards. A game that asks from within such an event still
// finds that query there.
std::int32_t RunObject::RunningTotalQueries(const char16_t* prefix) {
  return queries.TotalQueries(prefix);
}

std::int32_t RunObject::RunningDownloadingQueries(const char16_t* prefix) {
  return queries.DownloadingQueries(prefix);
}

std::int32_t RunObject::RunningUploadingQueries(const char16_t* prefix) {
  return queries.UploadingQueries(prefix);
}

float RunObject::RunningPercentDownloaded(const char16_t* prefix) {
  return queries.PercentDownloaded(prefix);
}

float RunObject::RunningPercentUploaded(const char16_t* prefix) {
  return queries.PercentUploaded(prefix);
}

std::int32_t RunObject::RunningNumBytesDownloaded(const char16_t* prefix) {
  return queries.BytesDownloaded(prefix);
}

std::int32_t RunObject::RunningNumBytesUploaded(const char16_t* prefix) {
  return queries.BytesUploaded(prefix);
}

void RunObject::ClearCookies() {
  queries.ClearCookies();
}

void RunObject::SaveCookies(const char16_t* path) {
  queries.SaveCookies(path);
}

void RunObject::LoadCookies(const char16_t* path) {
  queries.LoadCookies(path);
}

// The cookie is looked up for the address of the last completed query, not for one the game names.
// The same name can therefore give another value once a query to another site completes, and
// before the first completion the address is empty.
HostText RunObject::Cookie(const char16_t* name) {
  return hostBridge.ReturnString(queries.CookieValue(name, lastQuery->request.url));
}

}  // namespace fetchling::object
