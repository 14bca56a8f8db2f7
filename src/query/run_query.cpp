// Starting a query.
#include "object/run_object.hpp"

namespace fetchling::object {

void RunObject::RunQueryDeprecated(const char16_t* method, const char16_t* address) {
  // The older form of "Run query" had no name; its events must be recreated by the game's author.
  ReportError(text::WideTextStream() << u"You ran a " << method << u" query on address " << address
                                     << u" using a deprecated action. Please recreate it. Query "
                                        u"aborted.",
              u"Running a query");
}

}  // namespace fetchling::object

namespace fetchling::object {

void RunObject::RunQuery(const char16_t*, const char16_t*, const char16_t*) {
  ReportNotAvailable(u"Running a query");
}

void RunObject::RegisterRunningQuery(QueryRecord* query) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  runningQueries.push_back(query);
}

}  // namespace fetchling::object
