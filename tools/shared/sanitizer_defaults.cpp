// LeakSanitizer settings built into the fetchling program; the environment's options (those of
// scripts/test.sh, say) still apply on top.
//
// The program ends right after it destroys its object. What the object let go of on purpose as it
// went, the asynchronous close of its queries' streams and the continuation that observes each
// close, may then still wait in cpprestsdk's pool, whose threads are never joined, and the leak
// check at exit would take it for a leak. The test programs live on after their objects go, so
// there every such allocation is still checked.

#define FETCHLING_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// Quiet about the suppressions it used: what the program prints is its own.
FETCHLING_SANITIZER_HOOK const char* __lsan_default_options() {
  return "print_suppressions=0";
}

FETCHLING_SANITIZER_HOOK const char* __lsan_default_suppressions() {
  return "leak:Concurrency::streams::details::streambuf_state_manager<unsigned char>::close\n"
         "leak:fetchling::query::Detach\n";
}
