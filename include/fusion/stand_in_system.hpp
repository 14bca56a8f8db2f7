// The operating-system services that, away from Windows, only the host process can answer: the
// message box, the host program's path and its string resources (and one setting for tests). The
// host stand-in exports a function of this name; the plug-in's platform layer looks it up in the
// process and falls back to plain defaults (stderr, /proc/self/exe, no strings) when no host offers
// it.
#pragma once

#include <cstddef>

namespace fusion {

struct StandInSystem {
  // Shows a plain message box with an OK button and no owner window; returns the button (1, OK).
  int (*messageBox)(const char* textUtf8, const char* captionUtf8);
  // Copies the host program's full path (UTF-8, zero-terminated) into `buffer`; returns its
  // length, or 0 to fall back to the path of the running executable.
  std::size_t (*hostProgramPath)(char* buffer, std::size_t size);
  // Copies the host program's string resource `id` into `buffer` (zero-terminated UTF-16, at most
  // `size` units with the terminator); returns its length, 0 when the program has no such string.
  int (*hostProgramString)(unsigned id, char16_t* buffer, int size);
  // Tests only: a lowered value of one of the object's limits, so that a test reaches it quickly
  // ("textResponseLimit" in bytes, "responseTimeoutMs"); 0 keeps the object's own. No real host
  // offers it.
  unsigned long long (*testSetting)(const char* name);
};

extern "C" {
using StandInSystemFn = const StandInSystem* (*)();
}
constexpr const char* kStandInSystemSymbol = "FusionStandInSystem";

}  // namespace fusion

// The host process exports its services by that name: on Windows from its program, into which
// the stand-in is linked.
#if defined(_WIN32)
#define FUSION_STAND_IN_EXPORT extern "C" __declspec(dllexport)
#else
#define FUSION_STAND_IN_EXPORT extern "C" __attribute__((visibility("default")))
#endif
FUSION_STAND_IN_EXPORT const fusion::StandInSystem* FusionStandInSystem();
