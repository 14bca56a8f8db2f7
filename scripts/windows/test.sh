#!/usr/bin/env bash
# The Windows stage: cross-builds Fetchling.mfx (a 32-bit Windows DLL) and the fetchling program in
# build/windows and checks the DLL's form; when Wine can run a 32-bit program here, it also builds
# the Windows suites, runs them under Wine and plays every game of examples/ under Wine against
# the Linux build's loopback server, comparing the JSON lines with the Linux build's.
#
# Usage: scripts/windows/test.sh LINUX_BUILD   (a built Linux tree, e.g. build/normal: its
#        `fetchling serve` is the server and its `fetchling play` gives the reference lines)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
linux_build="$(cd "${1:?usage: test.sh LINUX_BUILD}" && pwd)"
build="$repo/build/windows"
cores="$(nproc)"
cd "$repo"

step() {
  echo
  echo "==> windows: $*"
}

step "dependencies (cached by source version and patches)"
mkdir -p "$build"
bash "$repo/scripts/deps/build-deps.sh" windows "$build/dependencies.cmake"

# Wine runs a 32-bit Windows program through its 32-bit Linux half, which needs a kernel that runs
# 32-bit code. A tiny program shows whether this machine can; when it cannot, only the product and
# the fetchling program are built, since the suites could not run (and would double the stage).
step "can Wine run a 32-bit program here?"
probe="$build/wine-probe"
mkdir -p "$probe"
printf 'int main(void) { return 0; }\n' >"$probe/probe.c"
i686-w64-mingw32-gcc-posix -o "$probe/probe.exe" "$probe/probe.c"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine_runs=1
reason="$(wine "$probe/probe.exe" 2>&1)" || wine_runs=0

step "configure and build"
# Compiled objects are cached too (ccache, keyed by content, paths taken from the repository), so
# that a later run on the same machine compiles only what changed.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$repo"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -C "$build/dependencies.cmake" "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-i686.cmake" -DCMAKE_BUILD_TYPE=Release
targets=()
((wine_runs)) || targets=(--target Fetchling fetchling)
cmake --build "$build" -j "$cores" "${targets[@]}"

step "the DLL's form"
python3 "$here/check_dll.py" "$build/src/Fetchling.mfx" "$repo/src/exports.map"

if ((!wine_runs)); then
  echo "windows: SKIPPED the Windows suites and the example games under Wine: Wine cannot run a"
  echo "windows: 32-bit program on this machine: ${reason:-no output}"
  echo "windows: (a kernel without IA-32 emulation refuses 32-bit programs: 'Exec format error')."
  echo "windows: Done: the DLL and fetchling.exe built, the DLL's form checked."
  exit 0
fi

stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

step "suites under Wine"
(cd "$build" && ctest --output-on-failure --no-tests=error -j "$cores" --timeout 300)

step "example games under Wine against the native server"
bash "$here/play_examples.sh" "$linux_build/tools/fetchling" "$build/tools/fetchling.exe"
