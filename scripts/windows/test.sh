#!/usr/bin/env bash
# The Windows stage: cross-builds Fetchling.mfx (a 32-bit Windows DLL), the fetchling program and the
# Windows suites in build/windows, checks the DLL's form, runs the suites under Wine and plays every
# game of examples/ under Wine against the Linux build's loopback server, comparing the JSON lines
# with the Linux build's.
#
# Usage: scripts/windows/test.sh LINUX_BUILD   (a built Linux tree, e.g. build/normal: its
#        `fetchling serve` is the server and its `fetchling play` gives the reference lines)
# Environment: FETCHLING_PAGE_HEAP=1 also builds the suites with a page heap in
# build/windows-page-heap (cmake/PageHeap.cmake) and runs them there: a use of freed memory or a
# write past a block then faults where it happens, in the code only Windows runs.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
linux_build="$(cd "${1:?usage: test.sh LINUX_BUILD}" && pwd)"
build="$repo/build/windows"
cores="$(nproc)"
cd "$repo"

# Each step's wall time is printed when the next one starts, and the last one's at the end.
step_name=""
step_started=$SECONDS
step() {
  [[ -z "$step_name" ]] || echo "==> windows: $step_name took $((SECONDS - step_started)) s"
  step_name="$*"
  step_started=$SECONDS
  echo
  echo "==> windows: $*"
}

step "dependencies (cached by source version and patches)"
mkdir -p "$build"
bash "$repo/scripts/deps/build-deps.sh" windows "$build/dependencies.cmake"

step "Wine: 32-bit programs and a prefix"
# Registers an emulator first where the kernel refuses 32-bit programs (see wine-setup.sh).
prefix="$(bash "$here/wine-setup.sh")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The suites skip the few cases that the emulator itself breaks (see tests/support/under_wine.hpp).
if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/fetchling-i386; then
  export FETCHLING_I386_EMULATED=1
fi
unset DISPLAY WAYLAND_DISPLAY
# One wineserver for the whole stage, so that each program starts in a fraction of a second. Its
# output goes nowhere: Wine's services inherit it, and a pipe would never close. One already
# serving this prefix (another run's) refuses to start a second, and serves this run as well.
wineserver -p >/dev/null 2>&1 </dev/null || true
# The first program under a new server starts Wine's services, and they inherit its output. Started
# here, with output nowhere, they hold no pipe of ctest's: its listing of a suite's tests reads one
# until it closes, and timed out waiting for them.
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

step "configure and build"
# Compiled objects are cached too, so that a later run on the same machine compiles only what
# changed.
source "$repo/scripts/compiler-cache.sh"
cmake -S . -B "$build" -C "$build/dependencies.cmake" "${compiler_cache[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DFETCHLING_TESTS=ON
cmake --build "$build" -j "$cores"

step "the DLL's form"
python3 "$here/check_dll.py" "$build/src/Fetchling.mfx" "$repo/src/exports.map"

step "suites under Wine"
(cd "$build" && ctest --output-on-failure --no-tests=error -j "$cores" --timeout 300)

if [[ -n "${FETCHLING_PAGE_HEAP:-}" ]]; then
  page_heap="$repo/build/windows-page-heap"
  step "suites with a page heap under Wine"
  cmake -S . -B "$page_heap" -C "$build/dependencies.cmake" "${compiler_cache[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DFETCHLING_PAGE_HEAP=ON -DFETCHLING_TESTS=ON
  cmake --build "$page_heap" -j "$cores"
  (cd "$page_heap" && ctest --output-on-failure --no-tests=error -j "$cores" --timeout 300)
fi

step "example games under Wine against the native server"
bash "$here/play_examples.sh" "$linux_build/tools/fetchling" "$build/tools/fetchling.exe"
step "done"
