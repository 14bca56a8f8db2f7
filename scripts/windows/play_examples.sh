#!/usr/bin/env bash
# Plays every game of examples/ with the Linux build of fetchling and, under Wine, with the Windows
# build, against loopback servers running natively: once over HTTP (127.0.0.1) and once over HTTPS
# (localhost, with a test CA that the system trusts for the run; see test_ca.sh). The JSON lines
# of both builds must be the same, frame numbers aside. Wine shares the machine's network.
#
# Usage: scripts/windows/play_examples.sh LINUX_FETCHLING WINDOWS_FETCHLING_EXE
#   (as root: HTTPS under Wine needs the test CA in the system's store for the run)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
linux="${1:?usage: play_examples.sh LINUX_FETCHLING WINDOWS_FETCHLING_EXE}"
windows="${2:?usage: play_examples.sh LINUX_FETCHLING WINDOWS_FETCHLING_EXE}"
# shellcheck source=test_ca.sh
source "$here/test_ca.sh"
work="$(mktemp -d)"
servers=()
cleanup() {
  untrust_test_ca
  for server in "${servers[@]}"; do
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# serve NAME ARGS...: starts `fetchling serve ARGS` and sets `address` to the address it prints.
serve() {
  local name="$1"
  shift
  "$linux" serve --port 0 "$@" >"$work/$name.out" 2>"$work/$name.err" &
  servers+=($!)
  for _ in $(seq 400); do
    [[ -s "$work/$name.out" ]] && break
    kill -0 "${servers[-1]}" 2>/dev/null || {
      echo "play_examples: the $name server did not start: $(cat "$work/$name.err")" >&2
      exit 1
    }
    sleep 0.05
  done
  address="$(head -n 1 "$work/$name.out")"
  address="${address%/}"
  [[ -n "$address" ]] || { echo "play_examples: the $name server gave no address" >&2; exit 1; }
}

make_test_ca "$work/tls"
serve http --file "/ca.crl=$work/tls/ca.crl"
http_address="$address"
make_server_certificate "$work/tls" "$http_address/ca.crl"
serve https --https --certificate "$work/tls/server.pem" --key "$work/tls/server.key"
https_address="https://localhost:${address##*:}"
trust_test_ca "$work/tls"

# Frame numbers depend on timing; everything else must match.
without_frames() { sed -E 's/"(frames?)": ?[0-9]+/"\1":_/g' "$1"; }

failed=0
cd "$repo"
for scheme in http https; do
  server_address="$http_address"
  [[ "$scheme" == https ]] && server_address="$https_address"
  for script in examples/*.json; do
    name="$scheme-$(basename "$script" .json)"
    mkdir -p "$work/linux-$name" "$work/windows-$name"
    windows_out="$(winepath -w "$work/windows-$name")"
    status_linux=0
    status_windows=0
    SSL_CERT_FILE="$work/tls/ca.pem" "$linux" play "$script" --json \
      --var "SERVER=$server_address" --var "OUT=$work/linux-$name" \
      >"$work/$name.linux.jsonl" || status_linux=$?
    wine "$windows" play "$script" --json --var "SERVER=$server_address" \
      --var "OUT=$windows_out" >"$work/$name.windows.jsonl" 2>"$work/$name.windows.err" </dev/null ||
      status_windows=$?
    tr -d '\r' <"$work/$name.windows.jsonl" >"$work/$name.windows.lf"
    if [[ "$status_linux" != "$status_windows" ]] ||
      ! diff -u <(without_frames "$work/$name.linux.jsonl" | sed "s|$work/linux-$name|OUT|g") \
        <(without_frames "$work/$name.windows.lf" | sed "s|$(sed 's/\\/\\\\\\\\/g' <<<"$windows_out")|OUT|g"); then
      echo "play_examples: $scheme $script differs (exit $status_linux on Linux, $status_windows on Windows)"
      failed=1
    else
      echo "play_examples: $scheme $script: $(wc -l <"$work/$name.linux.jsonl") lines alike (exit $status_linux)"
    fi
  done
done
exit "$failed"
