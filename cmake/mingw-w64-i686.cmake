# Cross toolchain for the real product: a 32-bit Windows DLL built with Debian's mingw-w64.
# The -posix compilers: the win32 thread model of GCC 12 has no std::mutex or std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(FETCHLING_MINGW_TRIPLET i686-w64-mingw32)

set(CMAKE_C_COMPILER ${FETCHLING_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FETCHLING_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FETCHLING_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${FETCHLING_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${FETCHLING_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and the dependency prefixes that
# scripts/deps/build-deps.sh windows made (FETCHLING_WINDOWS_PREFIXES), never from Linux.
set(CMAKE_FIND_ROOT_PATH /usr/${FETCHLING_MINGW_TRIPLET} ${FETCHLING_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program and library carries its C++ runtime and threads, so it imports system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
