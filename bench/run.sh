#!/usr/bin/env bash
# Downloads a 1 GiB file and a 100 MiB text file from nginx on 127.0.0.1, in turn with the
# plug-in (to a file, and as text) and with curl, and prints wall time and peak memory of each
# with the plug-in's ratios to curl.
#
# Usage: bench/run.sh [--size-mib N]   (the large file's size; default 1024)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
size_mib=1024
while (($#)); do
  case "$1" in
    --size-mib) size_mib="$2"; shift 2 ;;
    -h | --help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done

FETCHLING_WITH_BENCH=1 bash "$repo/scripts/install-deps.sh"
build="$repo/build/bench"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFETCHLING_SANITIZE= \
  -DFETCHLING_TESTS=OFF >/dev/null
cmake --build "$build" --target download_bench -j "$(nproc)" >/dev/null
bench="$build/bench/download_bench"

work="$(mktemp -d)"
nginx_pid=""
cleanup() {
  [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# nginx workers run as an unprivileged user when started by root.
chmod 755 "$work"
mkdir -p "$work/www" "$work/logs"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/www/large.bin"
# 100 MiB of text: lines of printable ASCII.
(
  set +o pipefail # yes ends on the broken pipe once head has enough
  yes 'The quick brown fox jumps over the lazy dog, 0123456789.' |
    head -c "$((100 * 1024 * 1024))" >"$work/www/text.txt"
)

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events {}
http {
  access_log off;
  types { application/octet-stream bin; text/plain txt; }
  charset utf-8;
  charset_types text/plain;
  sendfile on;
  client_body_temp_path $work/logs;
  proxy_temp_path $work/logs;
  fastcgi_temp_path $work/logs;
  uwsgi_temp_path $work/logs;
  scgi_temp_path $work/logs;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
/usr/sbin/nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null -I "http://127.0.0.1:$port/text.txt" && break
  sleep 0.1
done

# measure NAME COMMAND...: prints "NAME  seconds  peak-KiB" and keeps them for the ratios.
declare -A seconds peak
measure() {
  local name="$1"
  shift
  local log="$work/time.log"
  /usr/bin/time -v -o "$log" "$@" >/dev/null
  seconds[$name]="$(sed -n 's/.*Elapsed (wall clock) time.*: //p' "$log" |
    awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')"
  peak[$name]="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")"
  printf '%-28s %8.2f s %10d KiB\n' "$name" "${seconds[$name]}" "${peak[$name]}"
}

large="http://127.0.0.1:$port/large.bin"
text="http://127.0.0.1:$port/text.txt"
echo "large file: $size_mib MiB; text file: 100 MiB; nginx on 127.0.0.1"
measure "curl, large to file" curl -sf -o "$work/curl.bin" "$large"
measure "plug-in, large to file" "$bench" "$large" --to "$work/plugin.bin"
cmp -s "$work/curl.bin" "$work/plugin.bin" || { echo "run.sh: the downloads differ" >&2; exit 1; }
rm -f "$work/curl.bin" "$work/plugin.bin"
measure "curl, text" curl -sf -o /dev/null "$text"
measure "plug-in, text" "$bench" "$text" --text

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo
echo "plug-in / curl, large to file: time $(ratio "${seconds[plug-in, large to file]}" "${seconds[curl, large to file]}"), memory $(ratio "${peak[plug-in, large to file]}" "${peak[curl, large to file]}")"
echo "plug-in / curl, text:          time $(ratio "${seconds[plug-in, text]}" "${seconds[curl, text]}"), memory $(ratio "${peak[plug-in, text]}" "${peak[curl, text]}")"
