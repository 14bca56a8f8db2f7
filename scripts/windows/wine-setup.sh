#!/usr/bin/env bash
# Makes this machine run 32-bit Windows programs under Wine, and echoes a ready WINEPREFIX.
#
# Wine runs a 32-bit Windows program through its 32-bit Linux half. Where the kernel refuses 32-bit
# Linux programs (a host without IA-32 emulation: "Exec format error"), a user-mode i386 emulator is
# registered with binfmt_misc for i386 ELF files. Debian 12's own qemu-user (7.2) is too old: it
# ignores MAP_FIXED_NOREPLACE, and Wine's address-space reservation then loops for minutes and
# fails. The one from the release's backports suite (qemu 10) honours it. Changes to the machine,
# made only where needed and undone when a later step fails:
#   - binfmt_misc mounted on /proc/sys/fs/binfmt_misc when it is not;
#   - the backports suite added to apt as fetchling-backports.sources, copied from this machine's own
#     entry of the release (no address is written into the repository), pinned at priority 100 so
#     that nothing upgrades from it by itself (fetchling-backports pin);
#   - qemu-i386 taken out of the backports qemu-user package (downloaded, not installed) into
#     /usr/local/lib/fetchling/;
#   - a binfmt_misc entry "fetchling-i386" for i386 ELF with the F flag (the emulator is opened once,
#     at registration, so it works in every mount namespace). It lasts until the next boot.
# The prefix is made once per Wine version in the dependency cache (a 64-bit prefix, made by Wine's
# native 64-bit half, so that it needs no emulation; 32-bit programs run in it as on 64-bit
# Windows), with a persistent wineserver started beside it.
#
# Usage: scripts/windows/wine-setup.sh   (as root where the emulator is needed)
#   prints the prefix on stdout, everything else on stderr.
# Environment: FETCHLING_DEPS_CACHE as scripts/deps/build-deps.sh;
#   FETCHLING_WINE_EMULATOR=1 registers the emulator even where the kernel runs 32-bit programs
#   (to check that path on such a machine; undo it with `echo -1 > /proc/sys/fs/binfmt_misc/fetchling-i386`).
set -euo pipefail

cache="${FETCHLING_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fetchling}"
binfmt=/proc/sys/fs/binfmt_misc
entry=fetchling-i386
emulator_dir=/usr/local/lib/fetchling
say() { echo "wine-setup: $*" >&2; }

# A 32-bit Linux program that Wine ships anyway: it runs exactly when Wine's 32-bit half can.
runs_32bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

# The machine's apt entry for the release itself, turned into one for its backports suite.
add_backports_source() {
  local codename source=/etc/apt/sources.list.d/fetchling-backports.sources
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:?}")"
  [[ -f "$source" ]] && return 0
  local uri="" keyring=""
  if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
    read -r uri keyring < <(awk -v codename="$codename" '
      function flush() { if (release && uri != "") { print uri, keyring; exit } uri = ""; keyring = ""; release = 0 }
      /^[[:space:]]*$/ { flush(); next }
      /^URIs:/ { uri = $2 }
      /^Signed-By:/ { keyring = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == codename) release = 1 }
      END { flush() }' /etc/apt/sources.list.d/*.sources) || true
  fi
  if [[ -z "$uri" ]]; then
    uri="$(awk -v codename="$codename" '$1 == "deb" { for (i = 2; i <= NF; i++)
      if ($i == codename) { print $(i - 1); exit } }' /etc/apt/sources.list \
      /etc/apt/sources.list.d/*.list 2>/dev/null | head -n 1)"
  fi
  [[ -n "$uri" ]] || { say "no apt entry of release '$codename' to derive backports from"; return 1; }
  {
    echo "Types: deb"
    echo "URIs: $uri"
    echo "Suites: $codename-backports"
    echo "Components: main"
    [[ -n "$keyring" ]] && echo "Signed-By: $keyring"
  } >"$source"
  added_source="$source"
  printf 'Package: *\nPin: release n=%s-backports\nPin-Priority: 100\n' "$codename" \
    >/etc/apt/preferences.d/fetchling-backports
  say "added $codename-backports (pinned low) to apt's sources"
  apt-get update -qq
}

# Echoes the path of a qemu-i386 from backports' qemu-user, fetched once.
backports_emulator() {
  local codename work deb
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:?}")"
  local version
  version="$(apt-cache madison qemu-user |
    awk -F' *[|] *' -v suite=" $codename-backports/" 'index($3, suite) { print $2; exit }')"
  [[ -n "$version" ]] || { say "qemu-user is not offered by $codename-backports"; return 1; }
  local target="$emulator_dir/qemu-i386-${version//[:~+]/_}"
  if [[ ! -x "$target" ]]; then
    work="$(mktemp -d)"
    (cd "$work" && apt-get download -qq "qemu-user=$version" >/dev/null 2>&1) ||
      { rm -rf "$work"; say "apt-get download qemu-user=$version failed"; return 1; }
    deb="$(echo "$work"/qemu-user_*.deb)"
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work" ./usr/bin/qemu-i386
    mkdir -p "$emulator_dir"
    install -m 0755 "$work/usr/bin/qemu-i386" "$target"
    rm -rf "$work"
    say "qemu-i386 $version in $target"
  fi
  echo "$target"
}

register_emulator() {
  local emulator="$1"
  [[ -e "$binfmt/register" ]] || mount -t binfmt_misc binfmt_misc "$binfmt"
  [[ -e "$binfmt/$entry" ]] && echo -1 >"$binfmt/$entry"
  # i386 ELF executables and shared objects (the mask lets ET_EXEC and ET_DYN through).
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf ':%s:M::%s:%s:%s:F\n' "$entry" "$magic" "$mask" "$emulator" >"$binfmt/register"
}

unregister_emulator() { [[ -e "$binfmt/$entry" ]] && echo -1 >"$binfmt/$entry" || true; }

ensure_32bit() {
  if [[ -z "${FETCHLING_WINE_EMULATOR:-}" ]] && runs_32bit; then
    return 0
  fi
  ((EUID == 0)) || { say "32-bit programs need an emulator here, and registering it needs root"; return 1; }
  say "the kernel refuses 32-bit programs here: registering a user-mode i386 emulator"
  local emulator
  add_backports_source
  emulator="$(backports_emulator)"
  register_emulator "$emulator"
  runs_32bit || { say "Wine's 32-bit half still does not run with $emulator"; return 1; }
  say "registered $emulator for i386 programs (binfmt_misc entry $entry)"
}

# A 64-bit prefix per Wine version, made once; echoes its path.
ensure_prefix() {
  local version prefix
  version="$(wine --version 2>/dev/null | sed -E 's/[^A-Za-z0-9.]+/-/g; s/-$//')"
  prefix="$cache/wine/prefix-${version:-unknown}"
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  if [[ ! -f "$prefix/.complete" ]]; then
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    local started=$SECONDS
    # Output to files: Wine's services outlive this command and would hold a pipe open.
    WINEARCH=win64 /usr/lib/wine/wine64 wineboot --init >"$cache/wine/wineboot.log" 2>&1 </dev/null ||
      { say "wineboot failed:"; tail -n 20 "$cache/wine/wineboot.log" >&2; return 1; }
    wineserver -w
    touch "$prefix/.complete"
    say "made the Wine prefix $prefix in $((SECONDS - started)) s"
  fi
  echo "$prefix"
}

# A failed step leaves no emulator entry behind, nor an apt entry that this run added.
added_source=""
undo() {
  unregister_emulator
  if [[ -n "$added_source" ]]; then
    rm -f "$added_source" /etc/apt/preferences.d/fetchling-backports
    apt-get update -qq || true
  fi
}
trap 'status=$?; ((status == 0)) || undo; exit $status' EXIT

ensure_32bit
ensure_prefix
