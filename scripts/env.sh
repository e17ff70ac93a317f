# Shared settings of the build scripts (sourced).
# juce_Time.cpp uses __DATE__/__TIME__: without time_macros ccache misses it on every build.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
JOBS="${JOBS:-8}"
configure() { # configure <build dir> [cmake args...]
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}
export CCACHE_NOHASHDIR=1  # build folders differ per helper; share cached objects between them
# Paths below the checkout count as relative, so worktrees and fresh clones hit the same cache entries.
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
