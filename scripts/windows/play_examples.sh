#!/usr/bin/env bash
# Plays every game of examples/ twice against one loopback server running natively on
# 127.0.0.1: with the Linux build of fetchling and, under Wine, with the Windows build. The JSON
# lines of both must be the same, frame numbers aside. Wine shares the machine's network.
#
# Usage: scripts/windows/play_examples.sh LINUX_FETCHLING WINDOWS_FETCHLING_EXE
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
linux="${1:?usage: play_examples.sh LINUX_FETCHLING WINDOWS_FETCHLING_EXE}"
windows="${2:?usage: play_examples.sh LINUX_FETCHLING WINDOWS_FETCHLING_EXE}"
work="$(mktemp -d)"
server=""
cleanup() {
  if [[ -n "$server" ]]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$linux" serve --port 0 >"$work/serve.out" &
server=$!
for _ in $(seq 400); do
  [[ -s "$work/serve.out" ]] && break
  kill -0 "$server" 2>/dev/null || { echo "play_examples: the server did not start" >&2; exit 1; }
  sleep 0.05
done
address="$(head -n 1 "$work/serve.out")"
address="${address%/}"
[[ -n "$address" ]] || { echo "play_examples: the server gave no address" >&2; exit 1; }

# Frame numbers depend on timing; everything else must match.
without_frames() { sed -E 's/"(frames?)": ?[0-9]+/"\1":_/g' "$1"; }

failed=0
cd "$repo"
for script in examples/*.json; do
  name="$(basename "$script" .json)"
  mkdir -p "$work/linux-$name" "$work/windows-$name"
  status_linux=0
  status_windows=0
  "$linux" play "$script" --json --var "SERVER=$address" --var "OUT=$work/linux-$name" \
    >"$work/$name.linux.jsonl" || status_linux=$?
  wine "$windows" play "$script" --json --var "SERVER=$address" \
    --var "OUT=$(winepath -w "$work/windows-$name")" >"$work/$name.windows.jsonl" ||
    status_windows=$?
  tr -d '\r' <"$work/$name.windows.jsonl" >"$work/$name.windows.lf"
  if [[ "$status_linux" != "$status_windows" ]] ||
    ! diff -u <(without_frames "$work/$name.linux.jsonl" | sed "s|$work/linux-$name|OUT|g") \
      <(without_frames "$work/$name.windows.lf" | sed "s|$(winepath -w "$work/windows-$name" | sed 's/\\/\\\\\\\\/g')|OUT|g"); then
    echo "play_examples: $script differs (exit $status_linux on Linux, $status_windows on Windows)"
    failed=1
  else
    echo "play_examples: $script: $(wc -l <"$work/$name.linux.jsonl") lines alike (exit $status_linux)"
  fi
done
exit "$failed"
