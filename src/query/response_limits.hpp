// What a response may cost. The host is a 32-bit program: a body kept as text, its decoded text
// and the game's copy of it must fit in its 2 GiB together, with room to spare. Measured in a
// 2 GiB address space (ulimit -v), a 96 MiB text body is received and a 128 MiB one already
// exhausts memory inside the HTTP library's own buffering, before any limit of ours could act.
// A response's headers are bounded at kMaxHeaderBytes (the HTTP library's own bound on Linux,
// set on WinHTTP's requests on Windows); the timeout ends headers that trickle without end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace fetchling::query {

inline constexpr std::uint64_t kTextResponseLimit = 64ull * 1024 * 1024;
inline constexpr std::uint32_t kMaxHeaderBytes = 1024 * 1024;
// The HTTP library's own default, made explicit because it is what bounds the headers.
inline constexpr std::chrono::milliseconds kResponseTimeout{30000};

// kTextResponseLimit, or the lower value that a test host asks for.
std::uint64_t TextResponseLimit();
// kResponseTimeout, or the shorter one that a test host asks for.
std::chrono::milliseconds ResponseTimeout();
// How long the object's destruction waits for its cancelled queries to end. They end at once when
// the HTTP library lets go of them; one that it holds on to is left to end on its own, reaching
// nothing of the object, rather than freezing the game.
inline constexpr std::chrono::milliseconds kDestructionWait{2000};
// kDestructionWait, or the shorter one that a test host asks for.
std::chrono::milliseconds DestructionWait();
// The report of a response past `limit` bytes.
std::u16string TooLargeText(std::uint64_t limit);
// The report of memory running out while a query's response is received or kept.
inline constexpr char16_t kOutOfMemory[] = u"There was not enough memory to receive the response.";

}  // namespace fetchling::query
