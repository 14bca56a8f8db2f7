// The loopback server's /form route: reads a multipart/form-data body strictly as it arrives, in
// a window of a few pieces whatever the body's size, and answers with what it received, as JSON:
//   {"bytes": N, "parts": [{"name": "...", "filename": "..." or null, "type": "..." or null,
//                           "size": N, "fnv1a64": "16 hex digits"}, ...]}
// where "bytes" counts the whole body and a part's size and FNV-1a hash are those of its content.
// Names and file names are given as they were between their quotes (escapes such as %22 are not
// undone). Anything short of the format answers 400 with a line that says what: the content
// type and its boundary, a preamble or an epilogue, a header other than Content-Disposition
// (form-data with name and maybe filename) and Content-Type, a quote or line break inside a
// name, a body that ends before the closing delimiter.
#pragma once

#include <memory>

#include "server/loopback_server.hpp"

namespace fetchling::testing {

std::unique_ptr<BodySink> MultipartSummary(const ReceivedRequest& head);

// The 64-bit FNV-1a hash of `count` bytes, continuing from `hash` (start with kFnvStart).
inline constexpr std::uint64_t kFnvStart = 14695981039346656037ull;
std::uint64_t Fnv1a64(std::uint64_t hash, const char* bytes, std::size_t count);

}  // namespace fetchling::testing
