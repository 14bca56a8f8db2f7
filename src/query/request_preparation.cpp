// Preparing the next request: POST parameters, the body and the download-to file.
#include "object/run_object.hpp"

namespace fetchling::object {

void RunObject::ReportNotAvailable(std::u16string_view action) {
  ReportError(u"This action is not available in this build of the object.", action);
}

void RunObject::AddQueryItem(const char16_t*, const char16_t*) {
  ReportNotAvailable(u"Adding query item without encode");
}

void RunObject::AddQueryItemEncoded(const char16_t*, const char16_t*) {
  ReportNotAvailable(u"Adding query item with encode");
}

void RunObject::SetBodyText(const char16_t*, const char16_t*) {
  ReportNotAvailable(u"Setting content body from text");
}

void RunObject::SetBodyFile(const char16_t*, const char16_t*) {
  ReportNotAvailable(u"Setting content body from file");
}

void RunObject::SetBodyMemory(std::int32_t, std::int32_t, const char16_t*) {
  ReportNotAvailable(u"Setting content body from memory");
}

void RunObject::SetDownloadToPath(const char16_t*) {
  ReportNotAvailable(u"Setting download to file path");
}

}  // namespace fetchling::object
