#!/usr/bin/env bash
# Builds the dependencies that Debian's binary packages cannot serve from Debian's own source
# packages, each into its own prefix in a cache outside the build tree. A prefix is keyed by the
# target, the source version and a hash of its patches and build recipe, so a second build skips it.
#   linux:   cpprestsdk with our patches (the rest comes from Debian's binary packages).
#   windows: cpprestsdk, json-parser and libpng, cross-built with the mingw-w64 toolchain.
#
# Usage: scripts/deps/build-deps.sh linux|windows OUTPUT.cmake
#   writes OUTPUT.cmake, a cache script (cmake -C) that points the configure at the prefixes.
# Environment: FETCHLING_DEPS_CACHE (default: $XDG_CACHE_HOME/fetchling or ~/.cache/fetchling).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
target="${1:-}"
output="${2:-}"
cache="${FETCHLING_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fetchling}"
toolchain="$repo/cmake/mingw-w64-i686.cmake"
jobs="$(nproc)"
mkdir -p "$cache"

# recipe_hash NAME: the patches and this script's recipe for NAME on the target, as one short hash.
recipe_hash() {
  local name="$1"
  {
    declare -f "build_${name}_$target"
    if [[ -d "$here/patches/$name" ]]; then
      for patch in "$here/patches/$name"/*.patch; do cat "$patch"; done
    fi
    [[ "$target" == windows ]] && cat "$toolchain"
  } | sha256sum | cut -c1-16
}

# Unpacks the Debian source of PACKAGE (at VERSION) into a fresh folder and echoes its path.
unpack_source() {
  local package="$1" version="$2" work="$3"
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && apt-get source -qq --only-source "$package=$version" >/dev/null 2>&1) || {
    echo "build-deps: apt-get source $package=$version failed" >&2
    return 1
  }
  find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

apply_patches() {
  local name="$1" tree="$2"
  [[ -d "$here/patches/$name" ]] || return 0
  for patch in "$here/patches/$name"/*.patch; do
    patch -d "$tree" -p1 --quiet --forward <"$patch" || {
      echo "build-deps: $patch does not apply" >&2
      return 1
    }
  done
}

build_cpprest_linux() {
  local tree="$1" prefix="$2"
  # A shared library, as Debian ships it, so that the sanitizer suppressions keep naming its module
  # and ThreadSanitizer keeps ignoring it as uninstrumented. The asio client, gzip and deflate
  # through zlib (its sources tie compression to websockets, so it is asked for by name); no
  # websockets or brotli: the plug-in uses neither. The listener stays (as in Debian's build):
  # without it the shared library keeps a reference to it that nothing defines.
  cmake -S "$tree" -B "$tree/build-linux" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_CXX_STANDARD=17 \
    -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF \
    -DBUILD_SAMPLES=OFF -DCPPREST_EXCLUDE_WEBSOCKETS=ON -DCPPREST_EXCLUDE_BROTLI=ON -DWERROR=OFF \
    -DCMAKE_CXX_FLAGS=-DCPPREST_HTTP_COMPRESSION \
    >"$tree/configure.log" 2>&1 || { tail -n 30 "$tree/configure.log" >&2; return 1; }
  cmake --build "$tree/build-linux" -j "$jobs" >"$tree/build.log" 2>&1 ||
    { grep -m 20 -B 2 -A 8 'error' "$tree/build.log" >&2; return 1; }
  cmake --install "$tree/build-linux" >/dev/null
}

build_cpprest_windows() {
  local tree="$1" prefix="$2"
  # Its own task library (not the MSVC concurrency runtime), WinHTTP as the client, gzip and
  # deflate through mingw-w64's zlib (asked for by name, as on Linux); no listener, websockets or
  # brotli: the plug-in uses none of them.
  cmake -S "$tree" -B "$tree/build-win32" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CXX_STANDARD=17 \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_SAMPLES=OFF \
    -DCPPREST_EXCLUDE_WEBSOCKETS=ON -DZLIB_USE_STATIC_LIBS=ON \
    -DCPPREST_EXCLUDE_BROTLI=ON -DCPPREST_HTTP_LISTENER_IMPL=none \
    -DCPPREST_HTTP_CLIENT_IMPL=winhttp -DCPPREST_FILEIO_IMPL=win32 -DCPPREST_PPLX_IMPL=win \
    -DWERROR=OFF \
    -DCMAKE_CXX_FLAGS="-DCPPREST_FORCE_PPLX=1 -DCPPREST_HTTP_COMPRESSION -D_WIN32_WINNT=0x0601 -Wno-narrowing" \
    >"$tree/configure.log" 2>&1 || { tail -n 30 "$tree/configure.log" >&2; return 1; }
  cmake --build "$tree/build-win32" -j "$jobs" >"$tree/build.log" 2>&1 ||
    { grep -m 20 -B 2 -A 8 'error' "$tree/build.log" >&2; return 1; }
  cmake --install "$tree/build-win32" >/dev/null
}

build_jsonparser_windows() {
  local tree="$1" prefix="$2"
  # One C file and its header; its own build system is autoconf for the host.
  mkdir -p "$prefix/include/json-parser" "$prefix/lib"
  i686-w64-mingw32-gcc-posix -O2 -c "$tree/json.c" -o "$tree/json.o"
  i686-w64-mingw32-ar rcs "$prefix/lib/libjsonparser.a" "$tree/json.o"
  cp "$tree/json.h" "$prefix/include/json-parser/json.h"
}

build_libpng_windows() {
  local tree="$1" prefix="$2"
  cmake -S "$tree" -B "$tree/build-win32" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF >"$tree/configure.log" 2>&1 ||
    { tail -n 30 "$tree/configure.log" >&2; return 1; }
  cmake --build "$tree/build-win32" -j "$jobs" >"$tree/build.log" 2>&1 ||
    { tail -n 30 "$tree/build.log" >&2; return 1; }
  cmake --install "$tree/build-win32" >/dev/null
}

# The versions of PACKAGE's source on offer, newest first.
source_versions() {
  apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV | uniq
}

# The cache folder of NAME built from VERSION for the target.
prefix_of() {
  echo "$cache/$1-$target-${2//[:~+]/_}-$(recipe_hash "$1")"
}

# dependency NAME SOURCE_PACKAGE: builds NAME unless its keyed prefix is in the cache; echoes it.
# The newest source version is taken whose files the mirrors still serve (a security update's
# sources can lag behind its binaries).
dependency() {
  local name="$1" package="$2" version prefix versions
  mapfile -t versions < <(source_versions "$package")
  ((${#versions[@]})) || { echo "build-deps: no source package $package" >&2; return 1; }
  for version in "${versions[@]}"; do
    prefix="$(prefix_of "$name" "$version")"
    if [[ -f "$prefix/.complete" ]]; then
      echo "build-deps: $name $version: cached ($prefix)" >&2
      echo "$prefix"
      return 0
    fi
  done
  local started=$SECONDS tree=""
  for version in "${versions[@]}"; do
    tree="$(unpack_source "$package" "$version" "$cache/src/$name-$target")" && break
    tree=""
  done
  [[ -n "$tree" ]] || { echo "build-deps: no source of $package could be fetched" >&2; return 1; }
  prefix="$(prefix_of "$name" "$version")"
  echo "build-deps: $name $version: building into $prefix" >&2
  rm -rf "$prefix"
  apply_patches "$name" "$tree"
  "build_${name}_$target" "$tree" "$prefix"
  touch "$prefix/.complete"
  rm -rf "$cache/src/$name-$target"
  echo "build-deps: $name built in $((SECONDS - started)) s" >&2
  echo "$prefix"
}

# Sourced (by a person seeding the cache, say), the script only defines its functions.
[[ "${BASH_SOURCE[0]}" == "$0" ]] || return 0

usage="usage: build-deps.sh linux|windows OUTPUT.cmake"
[[ -n "$output" ]] || { echo "$usage" >&2; exit 2; }
# One build of a target's dependencies at a time: configures of several build folders (or a test
# run beside a developer's build) would otherwise build the same prefix at once.
exec 9>"$cache/.lock-$target"
flock 9
bash "$here/deb-src.sh"
mkdir -p "$(dirname "$output")"
case "$target" in
  linux)
    prefix="$(dependency cpprest cpprest)"
    printf 'set(cpprestsdk_DIR "%s" CACHE PATH "cpprestsdk built with our patches" FORCE)\n' \
      "$prefix/lib/cmake/cpprestsdk" >"$output"
    ;;
  windows)
    prefixes=()
    prefixes+=("$(dependency jsonparser libjsonparser)")
    prefixes+=("$(dependency libpng libpng1.6)")
    prefixes+=("$(dependency cpprest cpprest)")
    printf 'set(FETCHLING_WINDOWS_PREFIXES "%s" CACHE STRING "Windows dependency prefixes" FORCE)\n' \
      "$(IFS=';'; echo "${prefixes[*]}")" >"$output"
    ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
