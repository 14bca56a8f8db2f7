#!/usr/bin/env bash
# The Windows package for game makers: dist/Fetchling-VERSION-win32.zip, holding Fetchling.mfx and
# fetchling.exe of a Windows build, the install guide, the changelog, the licence, the notices of
# every library linked into the two programs (made from the build's link commands and the Debian
# packages' copyright files) and the example games. The zip is reproducible, and checked once made.
#
# Usage: scripts/package.sh [WINDOWS_BUILD]           (default build/windows, built already)
#        scripts/package.sh --check ZIP WINDOWS_BUILD  checks a package against that build
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tools="$repo/scripts/package/package.py"
export PYTHONDONTWRITEBYTECODE=1  # nothing written into the source tree

if [[ "${1:-}" == --check ]]; then
  [[ $# -eq 3 ]] || { echo "usage: package.sh --check ZIP WINDOWS_BUILD" >&2; exit 2; }
  exec python3 "$tools" check "$2" "$3"
fi
[[ $# -le 1 ]] || { echo "usage: package.sh [WINDOWS_BUILD]" >&2; exit 2; }
build="${1:-$repo/build/windows}"
for program in src/Fetchling.mfx tools/fetchling.exe; do
  [[ -f "$build/$program" ]] || {
    echo "package.sh: $build/$program is missing: build the Windows stage first" \
      "(bash scripts/windows/test.sh build/normal)" >&2
    exit 1
  }
done
exec python3 "$tools" make "$build" "$repo/dist"
