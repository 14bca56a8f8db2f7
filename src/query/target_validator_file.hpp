// The validator of the file a download last wrote, kept beside it as TARGET.etag so that a later
// download of the same target asks the server whether it changed instead of fetching it again.
// The side file also holds the target's size and last-write time as the download left them: once
// they no longer match (the file was changed or replaced by someone else), the validator no longer
// speaks for the target's bytes and is deleted unread. Its text, a line each, LF ended:
//
//   fetchling validator 1
//   size 1048576
//   modified 1765753200123456789
//   etag "v7"                       (or: last-modified Wed, 21 Oct 2026 07:28:00 GMT)
#pragma once

#include <optional>
#include <string>

#include "query/entity_validator.hpp"

namespace fetchling::query {

// TARGET.etag.
std::string TargetValidatorPath(const std::string& target);
// The validator kept for the target as it is now; nothing when there is none, or when the side
// file is unreadable or stale (then it is deleted).
std::optional<EntityValidator> ReadTargetValidator(const std::string& target);
// Keeps `validator` for the target as it is now, replacing the side file in one step; when that
// fails, no side file is left.
void RecordTargetValidator(const std::string& target, const EntityValidator& validator);
// Deletes the side file: the target's bytes are no longer the ones it speaks for.
void ForgetTargetValidator(const std::string& target);

}  // namespace fetchling::query
