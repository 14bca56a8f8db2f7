#!/usr/bin/env bash
# Measures the plug-in against its references, side by side, with nginx on 127.0.0.1 as the
# server (over TLS too, with a CA and certificate made for the run), and prints the median wall
# time, user+system CPU and peak memory of each with the ratios:
#   text   text kept in memory       query_bench --text       Python urllib .read().decode()
#   many   1,000 GETs of 1 KiB        query_bench --many 1000  curl --parallel --parallel-max 100
#                                      (both with and without "Deliver every pending event each
#                                       frame"; connections counted by nginx)
#   run    one small GET              fetchling run            curl
#   download  large download to a file  query_bench --to       curl -o
#   upload    large upload from a file  query_bench --upload   curl -T
#   https     the large download over TLS                      curl --cacert -o
#   httpsmany 1,000 GETs of 1 KiB over TLS (every pending event each frame; connections and
#             resumed TLS sessions counted by nginx)           curl --parallel --parallel-max 100
#   compressed  a large gzip-encoded text to a file, decoded   curl --compressed -o
#             (nginx's gzip_static serves a .gz made once per run)
#   tenthousand 10,000 GETs of 1 KiB in one object (every pending event each frame; each must end
#             with one outcome; memory per waiting and per running query)
#                                                  curl --parallel --parallel-max 32
#   json   a JSON text of player records read by path: the first reading (parse and one lookup)
#          and a later one, through the host stand-in on a response already received
#                                 query_bench --json PATH  Python json.loads and the same lookup
# Then the per-frame costs with Google Benchmark (frame_bench), and for the json row the first and
# a later reading with Google Benchmark too (json_bench).
#
# Usage: bench/run.sh [--size-mib N] [--text-mib N] [--json-mib N] [--runs R] [--rows LIST]
#                     [--build DIR] [--plugin PATH]
#   --size-mib  the large files (default 1024)  --text-mib  the text (default 60, under the limit)
#   --json-mib  the JSON document (default 20)
#   --runs      runs of each, alternating plug-in and reference; medians are shown (default 3)
#   --rows      some of: text,many,run,download,upload,https,httpsmany,compressed,tenthousand,json,
#               frame (default all)
#   --build     an existing build folder to use instead of building build/bench (Release)
#   --plugin    another build of the plug-in to measure, to compare two builds
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
size_mib=1024
text_mib=60
json_mib=20
runs=3
rows="text,many,run,download,upload,https,httpsmany,compressed,tenthousand,json,frame"
build=""
plugin=""
while (($#)); do
  case "$1" in
    --size-mib) size_mib="$2"; shift 2 ;;
    --text-mib) text_mib="$2"; shift 2 ;;
    --json-mib) json_mib="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --rows) rows="$2"; shift 2 ;;
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --plugin) plugin="$(realpath "$2")"; shift 2 ;;
    -h | --help) sed -n '2,34s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done

FETCHLING_WITH_BENCH=1 bash "$repo/scripts/install-deps.sh" >/dev/null
if [[ -z "$build" ]]; then
  build="$repo/build/bench"
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFETCHLING_SANITIZE= \
    -DFETCHLING_TESTS=OFF >/dev/null
  cmake --build "$build" --target query_bench frame_bench json_bench fetchling -j "$(nproc)" \
    >/dev/null
fi
bench="$build/bench/query_bench"
fetchling=("$build/tools/fetchling" run --quiet)
if [[ -n "$plugin" ]]; then
  export FETCHLING_PLUGIN="$plugin"
  fetchling+=(--plugin "$plugin")
fi
want() { [[ ",$rows," == *",$1,"* ]]; }

work="$(mktemp -d)"
nginx_pid=""
cleanup() {
  if [[ -n "$nginx_pid" ]]; then kill "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# nginx workers run as an unprivileged user when started by root.
chmod 755 "$work"
mkdir -p "$work/www" "$work/logs" "$work/www/upload"
chmod 777 "$work/www/upload" "$work/logs"
if want download || want upload || want https; then
  head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/large.bin"
  ln "$work/large.bin" "$work/www/large.bin"
fi
# The compressed case's text: lines of a log with random figures, about 3 to 1 under gzip, as a
# game's text data is. A 1 MiB block repeats, further apart than gzip's window reaches, so each
# block costs the decoder as much as the first. Only its .gz is served.
mkdir -p "$work/www/packed"
if want compressed; then
  python3 - "$work/packed.txt" "$size_mib" <<'PY'
import random, sys
rng = random.Random(23)
words = "player level score item gold quest zone boss loot craft sword shield potion".split()
lines, size = [], 0
while size < 1 << 20:
    line = "%06d %s %s=%d %s=%.3f id=%08x\n" % (rng.randrange(10**6), rng.choice(words),
        rng.choice(words), rng.randrange(10**5), rng.choice(words), rng.random() * 1000,
        rng.getrandbits(32))
    lines.append(line)
    size += len(line)
block = "".join(lines).encode()[: 1 << 20]
with open(sys.argv[1], "wb") as out:
    for _ in range(int(sys.argv[2])):
        out.write(block)
PY
  gzip -6 -c "$work/packed.txt" >"$work/www/packed/text.txt.gz"
fi
# The JSON document, made once per run; its generator prints the path of the one lookup and the
# value found there.
if want json; then
  python3 "$repo/bench/json_document.py" "$work/www/players.json" "$json_mib" >"$work/json-path.txt"
  json_path="$(sed -n 1p "$work/json-path.txt")"
  json_value="$(sed -n 2p "$work/json-path.txt")"
fi
head -c 1024 /dev/urandom >"$work/www/small.bin"
(
  set +o pipefail # yes ends on the broken pipe once head has enough
  yes 'The quick brown fox jumps over the lazy dog, 0123456789.' |
    head -c "$((text_mib * 1024 * 1024))" >"$work/www/text.txt"
)

# A CA and the server's certificate for 127.0.0.1, made for this run only.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=bench-ca \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
  -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1 \
  -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -set_serial 2 \
  -days 2 -out "$work/server.pem" -extfile <(printf '%s\n' 'subjectAltName = IP:127.0.0.1' \
  'basicConstraints = CA:FALSE' 'extendedKeyUsage = serverAuth') 2>/dev/null

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
port="$(free_port)"
tls_port="$(free_port)"
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 4096; }
http {
  # Each request's connection, and "r" when it came on a resumed TLS session.
  log_format connection '\$connection \$ssl_session_reused';
  access_log $work/logs/connections.log connection;
  types { application/octet-stream bin; text/plain txt; application/json json; }
  charset utf-8;
  charset_types text/plain application/json;
  sendfile on;
  keepalive_requests 100000;
  client_max_body_size 0;
  client_body_temp_path $work/logs;
  proxy_temp_path $work/logs;
  fastcgi_temp_path $work/logs;
  uwsgi_temp_path $work/logs;
  scgi_temp_path $work/logs;
  server {
    listen 127.0.0.1:$port backlog=4096;
    root $work/www;
    location /upload/ { dav_methods PUT; }
    location /packed/ { gzip_static on; }
  }
  server {
    listen 127.0.0.1:$tls_port ssl backlog=4096;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    ssl_session_cache shared:bench:10m;
    root $work/www;
  }
}
CONF
/usr/sbin/nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null -I "http://127.0.0.1:$port/small.bin" && break
  sleep 0.1
done
base="http://127.0.0.1:$port"
tls_base="https://127.0.0.1:$tls_port"
# The plug-in trusts the run's CA through OpenSSL's default paths; curl through --cacert.
export SSL_CERT_FILE="$work/ca.pem"

# curl's configuration for COUNT GETs of the small file at BASE, each to /dev/null.
many_config() {
  for i in $(seq "$2"); do printf 'url = "%s/small.bin?%d"\noutput = "/dev/null"\n' "$1" "$i"; done
}
many_config "$base" 1000 >"$work/many.curl"
many_config "$tls_base" 1000 >"$work/https-many.curl"
many_config "$base" 10000 >"$work/ten-thousand.curl"

# measure NAME COMMAND...: one run; appends its seconds, user+system CPU seconds, peak KiB, the
# connections nginx saw and those of them on a resumed TLS session to the lists of NAME.
declare -A times cpus peaks connections resumed
measure() {
  local name="$1"
  shift
  local log="$work/time.log"
  : >"$work/logs/connections.log"
  /usr/bin/time -v -o "$log" "$@" >"$work/out.log"
  local seconds
  seconds="$(sed -n 's/.*Elapsed (wall clock) time.*: //p' "$log" |
    awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')"
  times[$name]+="$seconds "
  cpus[$name]+="$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$log") "
  peaks[$name]+="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log") "
  connections[$name]+="$(cut -d' ' -f1 "$work/logs/connections.log" | sort -u | wc -l) "
  resumed[$name]+="$(awk '$2 == "r"' "$work/logs/connections.log" | cut -d' ' -f1 | sort -u |
    wc -l) "
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# row LABEL PLUGIN-NAME REFERENCE-NAME [tls]: the medians of both and their ratios; with tls,
# also the connections on a resumed TLS session.
row() {
  local label="$1" plugin="$2" reference="$3" tls="${4:-}"
  local pt rt pc rc pp rp pn rn
  pt="$(median <<<"${times[$plugin]}")"
  rt="$(median <<<"${times[$reference]}")"
  pc="$(median <<<"${cpus[$plugin]}")"
  rc="$(median <<<"${cpus[$reference]}")"
  pp="$(median <<<"${peaks[$plugin]}")"
  rp="$(median <<<"${peaks[$reference]}")"
  pn="$(median <<<"${connections[$plugin]}") conn"
  rn="$(median <<<"${connections[$reference]}") conn"
  if [[ -n "$tls" ]]; then
    pn+=" ($(median <<<"${resumed[$plugin]}") resumed)"
    rn+=" ($(median <<<"${resumed[$reference]}") resumed)"
  fi
  printf '%-34s %8.3f s %7.2f s cpu %9d KiB %s | %-24s %8.3f s %7.2f s cpu %9d KiB %s | time x%s, cpu x%s, memory x%s\n' \
    "$label" "$pt" "$pc" "$pp" "$pn" "$reference" "$rt" "$rc" "$rp" "$rn" "$(ratio "$pt" "$rt")" \
    "$(ratio "$pc" "$rc")" "$(ratio "$pp" "$rp")"
}

text_url="$base/text.txt"
python_read='import sys, urllib.request; print(len(urllib.request.urlopen(sys.argv[1]).read().decode()))'
peak_at_completion=""

# Each case's runs: the plug-in's and its reference's. A large file written by one run is checked,
# deleted and synced to disk before the next starts, so that no run pays for another's writeback.
text_python() { measure "python text" python3 -c "$python_read" "$text_url"; }
text_plugin() {
  measure "plug-in text" "$bench" "$text_url" --text
  peak_at_completion+="$(sed -n 's/.*peak at completion \([0-9]*\) KiB.*/\1/p' "$work/out.log") "
}
many_curl() {
  measure "curl --parallel" curl --parallel --parallel-max 100 --no-progress-meter -K "$work/many.curl"
}
many_plugin() {
  measure "plug-in 1000 GETs" "$bench" "$base/small.bin" --many 1000
  measure "plug-in 1000 GETs, every event" "$bench" "$base/small.bin" --many 1000 --every-event
}
run_curl() { measure "curl small" curl -sf -o /dev/null "$base/small.bin"; }
run_plugin() { measure "fetchling run small" "${fetchling[@]}" "$base/small.bin"; }
# settle FILE WHAT [ORIGINAL]: FILE must equal ORIGINAL (the large file by default); then it goes.
settle() {
  cmp -s "${3:-$work/large.bin}" "$1" || {
    echo "run.sh: the $2 differs" >&2
    exit 1
  }
  rm -f "$1"
  sync
}
# transfer NAME FILE WHAT COMMAND...: one measured run that writes FILE, settled after it.
transfer() {
  local name="$1" file="$2" what="$3" original="$work/large.bin"
  shift 3
  [[ "$what" == "compressed download" ]] && original="$work/packed.txt"
  measure "$name" "$@"
  settle "$file" "$what" "$original"
}
got="$work/got.bin"
put="$work/www/upload/got.bin"
download_curl() { transfer "curl download" "$got" download curl -sf -o "$got" "$base/large.bin"; }
download_plugin() {
  transfer "plug-in download" "$got" download "$bench" "$base/large.bin" --to "$got"
}
upload_curl() {
  transfer "curl upload" "$put" upload curl -sf -T "$work/large.bin" "$base/upload/got.bin"
}
upload_plugin() {
  transfer "plug-in upload" "$put" upload "$bench" "$base/upload/got.bin" --upload "$work/large.bin"
}
https_curl() {
  transfer "curl https download" "$got" "https download" \
    curl -sf --cacert "$work/ca.pem" -o "$got" "$tls_base/large.bin"
}
https_plugin() {
  transfer "plug-in https download" "$got" "https download" "$bench" "$tls_base/large.bin" --to "$got"
}
httpsmany_curl() {
  measure "curl --parallel https" curl --parallel --parallel-max 100 --no-progress-meter \
    --cacert "$work/ca.pem" -K "$work/https-many.curl"
}
httpsmany_plugin() {
  measure "plug-in 1000 https GETs" "$bench" "$tls_base/small.bin" --many 1000 --every-event
}
compressed_curl() {
  transfer "curl --compressed" "$got" "compressed download" \
    curl -sf --compressed -o "$got" "$base/packed/text.txt"
}
compressed_plugin() {
  transfer "plug-in compressed" "$got" "compressed download" \
    "$bench" "$base/packed/text.txt" --to "$got" --compressed
}
tenthousand_curl() {
  measure "curl --parallel-max 32" curl --parallel --parallel-max 32 --no-progress-meter \
    -K "$work/ten-thousand.curl"
}
# Memory per waiting query: what 10,000 started at once add before any frame, per query (all but
# 32 wait their turn). Per running query: the most that 32 started at once (all on the wire, none
# waiting) add while they run, per query, in a run of their own that is not timed.
per_waiting=""
per_running=""
tenthousand_plugin() {
  measure "plug-in 10000 GETs" "$bench" "$base/small.bin" --many 10000 --every-event
  per_waiting+="$(sed -n 's/.*per query started \([0-9.]*\) KiB.*/\1/p' "$work/out.log") "
  "$bench" "$base/small.bin" --many 32 --every-event >"$work/out.log"
  per_running+="$(sed -n 's/.*at the height \([0-9.]*\) KiB.*/\1/p' "$work/out.log") "
}
# The JSON readings: each side prints the first reading's seconds, a later reading's
# microseconds, what the parsed form keeps and the peak above the memory before the reading.
python_json='
import json, re, sys, time, urllib.request
def status(field):
    with open("/proc/self/status") as s:
        return next(int(l.split()[1]) for l in s if l.startswith(field + ":"))
def find(doc, path):
    for name, index in re.findall(r"\.?([^.\[\]]+)|\[(\d+)\]", path):
        doc = doc[int(index)] if index else doc[name]
    return doc
body = urllib.request.urlopen(sys.argv[1]).read()
size, text = len(body), body.decode()
before = status("VmRSS")
open("/proc/self/clear_refs", "w").write("5")
start = time.perf_counter()
doc = json.loads(text)
value = find(doc, sys.argv[2])
first = time.perf_counter() - start
peak, kept = status("VmHWM"), status("VmRSS") - before
start = time.perf_counter()
for _ in range(1000): find(doc, sys.argv[2])
later = (time.perf_counter() - start) * 1000
print("\"%s\": first reading %.4f s, later reading %.2f us; the parsed form keeps %d KiB "
      "(%.2f bytes per byte of the response), peak while reading %d KiB above the %d KiB "
      "before it" % (value, first, later, kept, kept * 1024 / size, peak - before, before))
'
declare -A json_first json_later json_kept json_per_byte json_rise json_found
# note_json NAME: the figures of the run just measured.
note_json() {
  local line
  line="$(grep 'first reading' "$work/out.log")"
  json_first[$1]+="$(sed -n 's/.*first reading \([0-9.]*\) s.*/\1/p' <<<"$line") "
  json_later[$1]+="$(sed -n 's/.*later reading \([0-9.]*\) us.*/\1/p' <<<"$line") "
  json_kept[$1]+="$(sed -n 's/.*keeps \([0-9-]*\) KiB.*/\1/p' <<<"$line") "
  json_per_byte[$1]+="$(sed -n 's/.*(\([0-9.-]*\) bytes per byte.*/\1/p' <<<"$line") "
  json_rise[$1]+="$(sed -n 's/.*peak while reading \([0-9-]*\) KiB.*/\1/p' <<<"$line") "
  [[ "$line" == *"\"$json_value\": "* ]] || json_found[$1]="WRONG VALUE: ${line%%: first*}"
}
json_python() {
  measure "python json" python3 -c "$python_json" "$base/players.json" "$json_path"
  note_json "python json"
}
json_plugin() {
  measure "plug-in json" "$bench" "$base/players.json" --json "$json_path"
  note_json "plug-in json"
}
# json_row: the readings' medians side by side, and the process's peak from the measured runs.
json_row() {
  local p="plug-in json" r="python json" pf rf pl rl pp rp
  pf="$(median <<<"${json_first[$p]}")"
  rf="$(median <<<"${json_first[$r]}")"
  pl="$(median <<<"${json_later[$p]}")"
  rl="$(median <<<"${json_later[$r]}")"
  pp="$(median <<<"${peaks[$p]}")"
  rp="$(median <<<"${peaks[$r]}")"
  printf '%-34s %8.4f s first, %7.2f us later, %9d KiB peak | %-24s %8.4f s first, %7.2f us later, %9d KiB peak | first x%s, memory x%s\n' \
    "$json_mib MiB JSON, $json_path" "$pf" "$pl" "$pp" "json.loads + lookup" "$rf" "$rl" "$rp" \
    "$(ratio "$pf" "$rf")" "$(ratio "$pp" "$rp")"
  echo "  kept by the parsed form: $(median <<<"${json_kept[$p]}") KiB," \
    "$(median <<<"${json_per_byte[$p]}") bytes per byte of the response, and" \
    "$(median <<<"${json_rise[$p]}") KiB at the most while reading (Python's objects:" \
    "$(median <<<"${json_kept[$r]}") KiB, $(median <<<"${json_per_byte[$r]}") per byte," \
    "$(median <<<"${json_rise[$r]}") KiB at the most); ${json_found[$p]:-value found}," \
    "Python ${json_found[$r]:-value found}"
}
# in_turn CASE: its reference and the plug-in, the plug-in first in every other round, since the
# second of two runs in a row is slowed by what the first left behind.
in_turn() {
  local reference plugin="${1}_plugin"
  case "$1" in
    text) reference=text_python ;;
    json) reference=json_python ;;
    *) reference="${1}_curl" ;;
  esac
  if ((r % 2)); then
    "$plugin"
    "$reference"
  else
    "$reference"
    "$plugin"
  fi
}

for ((r = 0; r < runs; r++)); do
  for case in text many run download upload https httpsmany compressed tenthousand json; do
    want "$case" || continue
    if [[ "$case" == run ]]; then
      for _ in 1 2 3; do in_turn run; done
    else
      in_turn "$case"
    fi
  done
done

echo "nginx on 127.0.0.1; medians of $runs alternating runs; load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
if want text; then
  row "text $text_mib MiB kept in memory" "plug-in text" "python text"
  peak="$(median <<<"$peak_at_completion")"
  echo "  peak at the completion event: $peak KiB = $(ratio "$peak" "$((text_mib * 1024))") x N" \
    "(goal: at most 3 x N + 32 MiB = $((3 * text_mib * 1024 + 32 * 1024)) KiB)"
fi
if want many; then
  row "1,000 GETs of 1 KiB at once" "plug-in 1000 GETs" "curl --parallel"
  row "  with every pending event" "plug-in 1000 GETs, every event" "curl --parallel"
fi
if want run; then row "one small GET (fetchling run)" "fetchling run small" "curl small"; fi
if want download; then row "$size_mib MiB download to a file" "plug-in download" "curl download"; fi
if want upload; then row "$size_mib MiB upload from a file" "plug-in upload" "curl upload"; fi
if want https; then
  row "$size_mib MiB download over TLS" "plug-in https download" "curl https download" tls
fi
if want httpsmany; then
  row "1,000 GETs of 1 KiB over TLS" "plug-in 1000 https GETs" "curl --parallel https" tls
fi
if want compressed; then
  row "$size_mib MiB gzip-encoded download" "plug-in compressed" "curl --compressed"
  echo "  $(stat -c %s "$work/www/packed/text.txt.gz") bytes on the wire (gzip -6 of the text)"
fi
if want tenthousand; then
  row "10,000 GETs of 1 KiB at once" "plug-in 10000 GETs" "curl --parallel-max 32"
  echo "  each query with exactly one outcome; memory per waiting query" \
    "$(median <<<"$per_waiting") KiB, per running query at most $(median <<<"$per_running") KiB"
fi
if want json; then
  json_row
  echo
  "$build/bench/json_bench" --document="$work/www/players.json" --path="$json_path" \
    --benchmark_min_time=0.2 2>/dev/null
fi
if want frame; then
  echo
  "$build/bench/frame_bench" --benchmark_min_time=0.2 2>/dev/null
fi
