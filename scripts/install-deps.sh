#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when any is missing.
# Safe to run again: prints nothing when everything is already there.
set -euo pipefail

# What the plug-in and the fetchling program build against: the toolchain, json-parser, OpenSSL,
# libpng, and what cpprestsdk needs to be built from its Debian source package (scripts/deps).
build_packages=(
  build-essential cmake pkg-config
  libjsonparser-dev libssl-dev
  dpkg-dev patch zlib1g-dev libboost-dev libboost-atomic-dev libboost-chrono-dev
  libboost-date-time-dev libboost-filesystem-dev libboost-random-dev libboost-regex-dev
  libboost-system-dev libboost-thread-dev
  libpng-dev
)

# The checks of scripts/test.sh, the tests and the benchmarks; FETCHLING_ONLY_BUILD=1 (the demo)
# leaves them out, so that a first demo downloads less.
check_packages=()
if [[ -z "${FETCHLING_ONLY_BUILD:-}" ]]; then
  check_packages=(
    g++-multilib # the -m32 host-formats check
    clang-format
    libgtest-dev libgmock-dev
    libbenchmark-dev
    openssl curl # certificates made at test time; the reference client
    clang-14 libclang-rt-14-dev # the fuzz targets: clang's libFuzzer and sanitizer runtimes
    ccache # compiled objects kept between runs
  )
fi

# The Windows stage (scripts/windows/), when asked: the mingw-w64 cross compilers (posix thread
# model) and zlib for the Windows dependencies, GoogleTest's sources, python3 for the DLL check,
# ccache for the stage's compiled objects, and Wine with both halves (the 64-bit one makes the
# prefix without emulation where the kernel refuses 32-bit programs; see windows/wine-setup.sh).
windows_packages=()
if [[ -n "${FETCHLING_WITH_WINDOWS:-}" ]]; then
  windows_packages=(
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
    libz-mingw-w64-dev googletest python3 ccache
    wine wine32:i386 wine64
  )
fi

# The benchmarks' reference server and the tool that measures peak memory, only when asked.
bench_packages=()
if [[ -n "${FETCHLING_WITH_BENCH:-}" ]]; then
  bench_packages=(nginx-light time)
fi

installed() {
  [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" == ii* ]]
}

missing=()
for package in "${build_packages[@]}" "${check_packages[@]}" "${bench_packages[@]}" \
  "${windows_packages[@]}"; do
  installed "$package" || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

as_root=()
if ((EUID != 0)); then
  command -v sudo >/dev/null || {
    echo "install-deps: not root and no sudo; install as root: ${missing[*]}" >&2
    exit 1
  }
  as_root=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
