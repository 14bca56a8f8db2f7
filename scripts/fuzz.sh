#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build/fuzz, and runs each for a bounded time from its seed
# corpus. A finding stops the run with a non-zero exit code and leaves the input that shows it in
# build/fuzz/findings/. New inputs the fuzzer finds go to build/fuzz/corpus/<target>/, never into
# the committed seeds.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  how long each target runs (default 45)
#   TARGET   url_encoding_fuzz, definition_fuzz, property_area_fuzz, script_reader_fuzz,
#            json_path_fuzz, set_cookie_fuzz (default all)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

seconds="${1:-45}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(url_encoding_fuzz definition_fuzz property_area_fuzz script_reader_fuzz json_path_fuzz
    set_cookie_fuzz)
fi

dir=build/fuzz
source "$repo/scripts/compiler-cache.sh"
cmake -S . -B "$dir" "${compiler_cache[@]}" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFETCHLING_FUZZ=ON -DFETCHLING_SANITIZE=address,undefined >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$dir/findings"

# run_target TARGET: runs one target for the bounded time; its output goes to its own log.
run_target() {
  local target="$1" corpus="$dir/corpus/$1"
  mkdir -p "$corpus"
  # libFuzzer writes new inputs to the first folder only; the seeds are read from the second.
  "$dir/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/findings/$target-" \
    "$corpus" "tests/fuzz/corpus/$target" >"$dir/$target.log" 2>&1
}

# The targets share nothing, and each uses one core: as many run at once as there are cores, so
# that every target still gets its whole time.
slots="$(nproc)"
declare -A running=()
failed=()
# reap: waits for one target to end and records it.
reap() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local target="${running[$pid]}"
  unset "running[$pid]"
  echo "==> $target: done"
  grep -E '^(stat::number_of_executed_units|Done)' "$dir/$target.log" || true
  if ((status != 0)); then
    tail -n 60 "$dir/$target.log" >&2
    echo "fuzz.sh: $target found a fault (exit $status); the input is in $dir/findings/" >&2
    failed+=("$target")
  fi
}
for target in "${targets[@]}"; do
  while ((${#running[@]} >= slots)); do reap; done
  echo "==> $target: $seconds s"
  run_target "$target" &
  running[$!]="$target"
done
while ((${#running[@]} > 0)); do reap; done
((${#failed[@]} == 0)) || exit 1
