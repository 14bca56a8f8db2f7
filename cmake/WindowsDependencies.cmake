# The libraries of the Windows build, cross-built from Debian's sources into the prefixes that
# the toolchain file searches (FETCHLING_WINDOWS_PREFIXES). They get the target names the Linux
# packages give, so the layers do not tell the systems apart.
find_package(Threads REQUIRED)
# Prefixes that changed (a dependency rebuilt after its patches or recipe changed) are searched
# afresh: the results of earlier searches are kept in the cache otherwise.
if(NOT "${FETCHLING_WINDOWS_PREFIXES}" STREQUAL "${FETCHLING_WINDOWS_PREFIXES_SEARCHED}")
  foreach(found CPPREST_INCLUDE_DIR CPPREST_LIBRARY JSONPARSER_INCLUDE_DIR JSONPARSER_LIBRARY
                PNG_LIBRARY PNG_LIBRARY_RELEASE PNG_LIBRARY_DEBUG PNG_PNG_INCLUDE_DIR)
    unset(${found} CACHE)
  endforeach()
  set(FETCHLING_WINDOWS_PREFIXES_SEARCHED "${FETCHLING_WINDOWS_PREFIXES}" CACHE INTERNAL "")
endif()
# The programs carry zlib (for libpng, and cpprestsdk's gzip and deflate) inside them, as they
# carry everything else.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# cpprestsdk, static, on WinHTTP and its own task library; its installed CMake files name MSVC
# libraries, so the target is made here. TLS goes through WinHTTP and the system's store; zlib
# decodes compressed responses.
find_path(CPPREST_INCLUDE_DIR cpprest/http_client.h REQUIRED)
find_library(CPPREST_LIBRARY NAMES cpprest_2_10 cpprest REQUIRED)
add_library(cpprestsdk::cpprest STATIC IMPORTED)
set_target_properties(cpprestsdk::cpprest PROPERTIES
  IMPORTED_LOCATION ${CPPREST_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${CPPREST_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS
    "CPPREST_FORCE_PPLX=1;_NO_ASYNCRTIMP;_NO_PPLXIMP;_WIN32_WINNT=0x0601;CPPREST_EXCLUDE_WEBSOCKETS=1"
  INTERFACE_LINK_LIBRARIES "winhttp;crypt32;bcrypt;ws2_32;httpapi;ZLIB::ZLIB;Threads::Threads")

# json-parser: one C file built into a static library.
find_path(JSONPARSER_INCLUDE_DIR json-parser/json.h REQUIRED)
find_library(JSONPARSER_LIBRARY NAMES jsonparser REQUIRED)
add_library(PkgConfig::JSONPARSER STATIC IMPORTED)
set_target_properties(PkgConfig::JSONPARSER PROPERTIES
  IMPORTED_LOCATION ${JSONPARSER_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${JSONPARSER_INCLUDE_DIR}/json-parser)
