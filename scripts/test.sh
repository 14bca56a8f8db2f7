#!/usr/bin/env bash
# Installs what is missing, builds and runs every check:
#   1. the host formats compiled for a 32-bit target, so their layout static_asserts run;
#   2. clang-format over every tracked C++ file;
#   3. the test suites in three builds under build/: normal, asan (AddressSanitizer and
#      UndefinedBehaviorSanitizer) and tsan (ThreadSanitizer);
#   4. the Windows stage (scripts/windows/test.sh): the 32-bit Windows DLL, fetchling.exe and the
#      Windows suites cross-built in build/windows, the DLL's form checked, and the suites and
#      example games run under Wine (an emulator is registered where the kernel refuses 32-bit
#      programs), then the package for game makers made from it and checked (scripts/package.sh);
#   5. each fuzz target for a bounded time (scripts/fuzz.sh, in build/fuzz).
# Stops at the first failure; the exit code is non-zero on any failure.
#
# Usage: scripts/test.sh [--quick] [--no-windows]
#   --quick       only the normal build (checks 1 and 2 still run: they take a second)
#   --no-windows  without the Windows stage
# Environment: FETCHLING_TEST_JOBS sets ctest's parallelism (default: the number of cores);
# FETCHLING_FUZZ_SECONDS how long each fuzz target runs (default 45).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

quick=0
windows=1
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    --no-windows) windows=0 ;;
    -h | --help)
      sed -n '2,18s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *)
      echo "test.sh: unknown option '$arg' (try --help)" >&2
      exit 2
      ;;
  esac
done

cores="$(nproc)"
# The tests mostly wait on loopback sockets, but several time progress and cancellation: one test
# per core keeps those honest under the sanitizers' slowdown.
test_jobs="${FETCHLING_TEST_JOBS:-$cores}"

step="setup"
passed=()
total_tests=0
# Each step's wall time, printed at the end so that a slow stage shows where the time goes.
stage_times=()
step_started=$SECONDS

on_exit() {
  local status=$?
  if ((status != 0)); then
    end_step
    echo
    echo "test.sh: time by step until the failure:"
    printf '  %s\n' "${stage_times[@]}"
    echo "test.sh: FAILED at: $step (exit $status)"
  fi
}
trap on_exit EXIT

end_step() {
  [[ "$step" == setup ]] || stage_times+=("$(printf '%6d s  %s' $((SECONDS - step_started)) "$step")")
}

begin() {
  end_step
  step="$1"
  step_started=$SECONDS
  echo
  echo "==> $step"
}

install_deps() {
  begin "installing dependencies"
  FETCHLING_WITH_WINDOWS="$( ((windows && !quick)) && echo 1)" bash "$repo/scripts/install-deps.sh"
}

check_formats_32bit() {
  begin "32-bit host formats"
  g++ -m32 -malign-double -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I include \
    tests/formats/host_formats_32bit_check.cpp
  passed+=("32-bit host formats")
}

# Tracked C++ files (and new ones not yet added); every file when this is not a git checkout.
cpp_files() {
  if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$repo" ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.hpp'
  else
    find . \( -path ./.git -o -path './build*' \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.hpp' \) -print0
  fi
}

check_format() {
  begin "clang-format"
  local files=()
  mapfile -d '' files < <(cpp_files)
  if ((${#files[@]} == 0)); then
    echo "no C++ files found"
  elif ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "test.sh: files above are not formatted; run clang-format -i on them" >&2
    return 1
  fi
  passed+=("clang-format (${#files[@]} files)")
}

# ThreadSanitizer's runtime in GCC 12 cannot map its shadow memory when the kernel randomises
# mmap with more than 28 bits; such kernels get the tests run with address randomisation off.
tsan_launcher() {
  local bits
  bits="$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)"
  if ((bits > 28)); then
    echo setarch "$(uname -m)" -R
  fi
}

# build_and_test NAME CMAKE_ARGS... : configure, build and run the tests in build/NAME.
# The sanitizer options are set by the caller in this function's environment, so they also apply
# to the test discovery that runs the programs at build time.
build_and_test() {
  local name="$1"
  shift
  local dir="build/$name"
  local launcher=()
  if [[ "$name" == tsan ]]; then
    read -r -a launcher <<<"$(tsan_launcher)"
  fi

  begin "$name: configure"
  # The demo configures build/normal without the suites; every build here has them.
  cmake -S . -B "$dir" "${compiler_cache[@]}" -DFETCHLING_TESTS=ON -DFETCHLING_BENCH=ON "$@"
  begin "$name: build"
  cmake --build "$dir" -j "$cores"
  begin "$name: test"
  local log="$dir/ctest.log"
  (cd "$dir" && "${launcher[@]}" ctest --output-on-failure --no-tests=error -j "$test_jobs" \
    --timeout 300) 2>&1 | tee "$log"
  local count
  count="$(sed -n 's/.*tests failed out of \([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)"
  total_tests=$((total_tests + ${count:-0}))
  passed+=("$name (${count:-?} tests)")
}

asan_env=(
  # Allocations are unwound the slow way so that the leak suppressions can see frames inside
  # OpenSSL and cpprestsdk, which are built without frame pointers.
  ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0"
  LSAN_OPTIONS="suppressions=$repo/tests/lsan.supp"
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$repo/tests/ubsan.supp"
)
tsan_env=(
  TSAN_OPTIONS="suppressions=$repo/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1"
)

started=$SECONDS
install_deps
# After the install: ccache is one of the packages it installs.
source "$repo/scripts/compiler-cache.sh"
check_formats_32bit
check_format
build_and_test normal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFETCHLING_SANITIZE=
if ((!quick)); then
  export "${asan_env[@]}"
  build_and_test asan -DCMAKE_BUILD_TYPE=Debug -DFETCHLING_SANITIZE=address,undefined
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
  export "${tsan_env[@]}"
  # Each file compiled on its own once: the other builds compile the libraries in batches.
  build_and_test tsan -DCMAKE_BUILD_TYPE=Debug -DFETCHLING_SANITIZE=thread -DFETCHLING_UNITY=OFF
  unset TSAN_OPTIONS
  if ((windows)); then
    begin "windows"
    windows_started=$SECONDS
    bash "$repo/scripts/windows/test.sh" build/normal
    passed+=("windows ($((SECONDS - windows_started)) s)")
    begin "the Windows package"
    bash "$repo/scripts/package.sh" build/windows
    passed+=("package")
  fi
  fuzz_seconds="${FETCHLING_FUZZ_SECONDS:-45}"
  begin "fuzz: each target for $fuzz_seconds s"
  bash "$repo/scripts/fuzz.sh" "$fuzz_seconds"
  passed+=("fuzz ($fuzz_seconds s per target)")
fi

end_step
step="summary"
echo
echo "test.sh: time by step:"
printf '  %s\n' "${stage_times[@]}"
summary="$(printf '%s, ' "${passed[@]}")"
echo "test.sh: all passed in $((SECONDS - started)) s: ${summary%, }"
# The plain closing line counts the test runs of every build.
echo "test.sh: ${total_tests} passed, 0 failed"
