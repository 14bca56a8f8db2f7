# cpprestsdk is built from Debian's source package with the patches in scripts/deps/patches (one of
# them mends a crash of the asio client when a query is cancelled mid-body), once per machine into a
# cache outside the build tree. Every configure asks again (a second of work when cached), so a
# build folder follows a rebuild after the patches change. -DFETCHLING_SYSTEM_CPPREST=ON with
# -Dcpprestsdk_DIR=... uses another cpprestsdk instead.
option(FETCHLING_SYSTEM_CPPREST "Use the cpprestsdk that cpprestsdk_DIR names, not our patched build" OFF)
if(NOT FETCHLING_SYSTEM_CPPREST AND NOT WIN32)
  set(_fetchling_deps ${CMAKE_BINARY_DIR}/deps-linux.cmake)
  message(STATUS "Fetchling: cpprestsdk from scripts/deps/build-deps.sh (built once, then cached)")
  execute_process(
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/deps/build-deps.sh linux ${_fetchling_deps}
    RESULT_VARIABLE _fetchling_deps_result)
  if(NOT _fetchling_deps_result EQUAL 0)
    message(FATAL_ERROR "Building cpprestsdk failed (scripts/deps/build-deps.sh linux); "
                        "see its messages above")
  endif()
  include(${_fetchling_deps})
endif()
find_package(cpprestsdk REQUIRED)
