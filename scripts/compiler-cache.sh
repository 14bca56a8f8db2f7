# Sourced by the scripts that build: sets `compiler_cache`, the configure options that put ccache
# in front of the compilers when it is installed (else nothing). Objects are keyed by content with
# paths taken from the repository and not by the folder it is in, so that a fresh clone anywhere
# on the machine compiles only what changed since the last build of any clone.
compiler_cache=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$repo" CCACHE_NOHASHDIR=1
  compiler_cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
