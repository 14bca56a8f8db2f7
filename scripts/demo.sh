#!/usr/bin/env bash
# The demo game: installs what is missing, builds the plug-in and the `fetchling` program, starts
# `fetchling serve` on a free loopback port, plays every script in examples/ against it (a POST
# form, a file upload, text and memory bodies, a large download with its progress, downloads
# cancelled by name prefix, errors), makes one query the curl-like way, and stops the server.
# Nothing leaves the machine. The exit code is non-zero when any step fails.
#
# Usage: scripts/demo.sh
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

work="$(mktemp -d)"
server=""
stop_server() {
  if [[ -n "$server" ]]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
  fi
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT

# Only what the plug-in and the fetchling program build against: the demo runs no test.
FETCHLING_ONLY_BUILD=1 bash scripts/install-deps.sh
# The same build as the first one of scripts/test.sh, so that neither builds twice. Its output is
# shown only when it fails.
build="build/normal"
echo "demo: building the plug-in and fetchling in $build"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFETCHLING_SANITIZE= \
  -DFETCHLING_TESTS=OFF -DFETCHLING_BENCH=OFF &&
  cmake --build "$build" --target fetchling -j "$(nproc)"; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "demo: the build failed" >&2
  exit 1
fi
fetchling="$repo/$build/tools/fetchling"

"$fetchling" serve --port 0 >"$work/serve.out" &
server=$!
# The server prints its address once it listens.
for _ in $(seq 200); do
  [[ -s "$work/serve.out" ]] && break
  kill -0 "$server" 2>/dev/null || { echo "demo: the server did not start" >&2; exit 1; }
  sleep 0.05
done
address="$(head -n 1 "$work/serve.out")"
[[ -n "$address" ]] || { echo "demo: the server gave no address" >&2; exit 1; }
echo "demo: fetchling serve is listening at $address"

for script in examples/*.json; do
  echo
  echo "==> fetchling play $script"
  "$fetchling" play "$script" --var "SERVER=$address" --var "OUT=$work"
done

echo
echo "==> fetchling run $address/slow?... --download (a progress bar shows on a terminal)"
"$fetchling" run "$address/slow?n=8388608&chunk=262144&ms=20" --name file \
  --download "$work/run.bin"

echo
stop_server
echo "demo: all scripts played; the server has stopped"
