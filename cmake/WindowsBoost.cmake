# Boost's Asio and Beast for the Windows build: header-only (Boost.System too), taken from the
# Linux package's headers. The cross compiler must not see /usr/include as a whole (its C and
# C++ headers are Linux's), so a folder of the build holds one link, boost -> those headers, and
# that folder is the include directory. Defines fetchling_boost_headers.
if(TARGET fetchling_boost_headers)
  return()
endif()
set(FETCHLING_BOOST_HEADERS /usr/include/boost CACHE PATH "Boost's headers for the Windows build")
if(NOT EXISTS ${FETCHLING_BOOST_HEADERS}/asio.hpp OR NOT EXISTS ${FETCHLING_BOOST_HEADERS}/beast.hpp)
  message(FATAL_ERROR "Boost's Asio and Beast headers are not in ${FETCHLING_BOOST_HEADERS} "
                      "(Debian package libboost-dev)")
endif()
set(boost_root ${CMAKE_BINARY_DIR}/boost_headers)
file(MAKE_DIRECTORY ${boost_root})
file(CREATE_LINK ${FETCHLING_BOOST_HEADERS} ${boost_root}/boost SYMBOLIC)

add_library(fetchling_boost_headers INTERFACE)
target_include_directories(fetchling_boost_headers SYSTEM INTERFACE ${boost_root})
# The same Windows version as cpprestsdk's; Asio's Windows sockets come from ws2_32 and mswsock.
target_compile_definitions(fetchling_boost_headers INTERFACE _WIN32_WINNT=0x0601)
target_link_libraries(fetchling_boost_headers INTERFACE ws2_32 mswsock)
