// Sanitizer settings built into this test program (each runtime reads only its own hooks; the
// environment's options, e.g. those of scripts/test.sh, still apply on top).
//
// ThreadSanitizer: cpprestsdk is not built with it, so it does not see the atomic reference
// counts by which cpprestsdk's threads hand objects over (shared_ptr, pplx tasks) and reports
// the hand-overs as races, from the first request on. ignore_noninstrumented_modules drops what
// uninstrumented libraries (cpprestsdk, OpenSSL) do through its interceptors; what is left
// (a release inside libcpprest that destroys an object our code wrote) is suppressed by module.
// ThreadSanitizer matches that against every stack of a report, threads' creation stacks too,
// so it hides any report involving a cpprestsdk thread: this program's cpprestsdk threads only
// run the client, never server code. Races among the server's threads and the test's thread
// are still reported (checked with a route that wrote a plain int which the test then read).
// The plug-in's own suites cannot borrow this: their code runs on cpprestsdk's threads.

// LeakSanitizer: cpprestsdk never joins the threads of its shared pool, so they are still alive
// when the leak check runs at exit, and what OpenSSL keeps per thread for them (the error queue
// that every TLS step of Asio clears first, the per-thread random generators of a handshake) is
// reported, although a thread's exit frees it. The server's own threads end with the server, so
// their OpenSSL state is freed and nothing of theirs is hidden. The suppressions name OpenSSL
// functions below libcrypto's allocator, which has no frame pointers: malloc stacks are unwound
// the slow way (about three times slower here) so that they reach them. Symbolizing them for the
// match leaks the demangler's buffers. Also, now and then (about one run in seven of the stalled
// reply's test), cpprestsdk leaks the tasks it makes in http_msg_base::_complete when a body
// ends in an error.

#define FETCHLING_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

FETCHLING_SANITIZER_HOOK const char* __tsan_default_options() {
  return "ignore_noninstrumented_modules=1";
}

FETCHLING_SANITIZER_HOOK const char* __tsan_default_suppressions() {
  return "race:libcpprest.so\n";
}

FETCHLING_SANITIZER_HOOK const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

FETCHLING_SANITIZER_HOOK const char* __lsan_default_suppressions() {
  return "leak:ERR_clear_error\n"
         "leak:RAND_get0_private\n"
         "leak:RAND_get0_public\n"
         "leak:__cxa_demangle\n"
         "leak:web::http::details::http_msg_base::_complete\n";
}
