#!/usr/bin/env bash
# Makes `apt-get source` work: when no deb-src entry is configured, adds one for each deb entry of
# this machine's Debian release, so source packages come from the mirrors already in use and no
# address is written anywhere but the machine's own apt configuration.
set -euo pipefail

codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
stanzas=(/etc/apt/sources.list.d/*.sources)

has_deb_src() {
  grep -qsE '^\s*deb-src\s' "${lists[@]}" && return 0
  grep -qsE '^\s*Types:.*\bdeb-src\b' "${stanzas[@]}"
}
has_deb_src && exit 0

# deb822 files: each stanza of type deb whose suites belong to this release, as deb-src.
derive_stanzas() {
  awk -v codename="$codename" '
    function flush() {
      if (stanza != "" && isdeb && release) print stanza "\n"
      stanza = ""; isdeb = 0; release = 0
    }
    /^[[:space:]]*$/ { flush(); next }
    /^Types:/ { isdeb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/); $0 = "Types: deb-src" }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i ~ ("^" codename "(-|$)")) release = 1 }
    { stanza = stanza (stanza == "" ? "" : "\n") $0 }
    END { flush() }
  ' "$@"
}

# One-line files: each deb line of this release, as deb-src.
derive_lines() {
  awk -v codename="$codename" '
    $1 == "deb" {
      for (i = 2; i <= NF; i++) if ($i ~ ("^" codename "(-|$)")) { $1 = "deb-src"; print; next }
    }' "$@"
}

existing() { for f in "$@"; do [[ -e "$f" ]] && echo "$f"; done; }

mapfile -t found_stanzas < <(existing "${stanzas[@]}")
mapfile -t found_lists < <(existing "${lists[@]}")
derived_stanzas=""
derived_lines=""
((${#found_stanzas[@]})) && derived_stanzas="$(derive_stanzas "${found_stanzas[@]}")"
((${#found_lists[@]})) && derived_lines="$(derive_lines "${found_lists[@]}")"
if [[ -z "$derived_stanzas$derived_lines" ]]; then
  echo "deb-src.sh: no deb entry of release '$codename' to derive a deb-src entry from" >&2
  exit 1
fi
[[ -n "$derived_stanzas" ]] &&
  printf '%s\n' "$derived_stanzas" >/etc/apt/sources.list.d/fetchling-deb-src.sources
[[ -n "$derived_lines" ]] &&
  printf '%s\n' "$derived_lines" >/etc/apt/sources.list.d/fetchling-deb-src.list
echo "deb-src.sh: added deb-src entries for '$codename'; updating the package lists"
apt-get update -qq
