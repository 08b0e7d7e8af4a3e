#!/bin/sh
# Opening a 10 MB text as the application opens it: the view on screen before the text comes in,
# the application's face. The editor with every writing aid on, the editor's text view alone and
# a bare QTextEdit, each in a process of its own: time to the first paint showing the text, time
# until the main thread rests (the rest laid out in the background; -1: still working after a
# minute; "did not finish": a single step of the layout outlasted the five minutes allowed), then, in a fresh process each, the time from a keystroke to its paint for keys typed
# from the first paint on, while the rest is laid out.
# Usage: bench/editor/open.sh [build folder]   (a release build gives the meaningful figures)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-${KELVORA_BUILD_DIR:-build}}
binary="$build/bench/editor/bench_open"
[ -x "$binary" ] || { echo "build bench_open first: $binary" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELVORA_HOME="$work/home"

# The text bench/editor/run.sh types into.
sed -n '/^make_text() {$/,/^}$/p' "$here/run.sh" > "$work/make_text.sh"
. "$work/make_text.sh"
make_text "$work/long.txt" 10

run() {
    timeout 300 "$binary" "$@" || echo "$1 did not finish"
}
for mode in qtextedit textview kelvora; do
    run $mode "$work/long.txt"
    run $mode "$work/long.txt" keys
done
