# Shared settings of the build scripts (sourced).
# juce_Time.cpp uses __DATE__/__TIME__: without time_macros ccache misses it on every build.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
JOBS="${JOBS:-8}"
configure() { # configure <build dir> [cmake args...]
    local dir=$1; shift
    local wanted="${CC:-} ${CXX:-} $*"
    # A folder configured with the same settings is left alone: the build re-runs CMake by itself when
    # a CMake file changes, and a needless run rewrites JUCE's resource list, which regenerates the
    # embedded data and relinks everything.
    if [ -f "$dir/build.ninja" ] && [ "$(cat "$dir/.configure-args" 2>/dev/null)" = "$wanted" ]; then
        return 0
    fi
    mkdir -p "$dir"  # its log lies beside it: on a fresh clone not even build/ exists yet
    cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
    printf '%s' "$wanted" > "$dir/.configure-args"
}
export CCACHE_NOHASHDIR=1  # build folders differ per helper; share cached objects between them
# Paths below the checkout count as relative, so worktrees and fresh clones hit the same cache entries.
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
