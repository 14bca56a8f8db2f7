# Most of a build's time goes to the same cpprestsdk and Asio templates instantiated in each file
# that includes them. With FETCHLING_UNITY, a library's sources are compiled in batches, one
# translation unit each, so that they are instantiated once per batch: the plug-in builds in a
# third of the time. One build of the test command (ThreadSanitizer's) turns it off, so every file
# is still compiled on its own: its includes stand alone and no name leaks between files.
option(FETCHLING_UNITY "Compile the plug-in's and the loopback server's sources in batches" ON)
set(FETCHLING_UNITY_BATCH 16 CACHE STRING "Source files in one batch when FETCHLING_UNITY is on")

# fetchling_batched(TARGET): compiles TARGET's sources in batches when FETCHLING_UNITY is on.
# Files of the Win32 layer are compiled alone: windows.h defines macros for the names of its
# functions (DeleteFile, ReplaceFile), which would rename the platform layer's own in the files
# after them in a batch.
function(fetchling_batched target)
  if(NOT FETCHLING_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${FETCHLING_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "_win32\\.cpp$")
  if(sources)
    # Called where the target is made, so the properties reach its sources.
    set_source_files_properties(${sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
