#!/bin/sh
# Opening a 10 MB text as the application opens it: the view on screen before the text comes in,
# the application's face. The editor with every writing aid on, the editor's text view alone and
# a bare QTextEdit, each in a process of its own: time to the first paint showing the text, time
# until the main thread rests (the rest laid out in the background and what the editor does after
# its first paint done; -1: still working after a minute; "did not finish": a single step outlasted
# the five minutes allowed) and the peak memory by then, then, in a fresh process each, the time
# from a keystroke to its paint for keys typed from the first paint on, while the rest is laid out.
#
# The three run in rounds (RUNS, 5 by default), one after the other in each round (bare QTextEdit,
# Kelvora, text view, bare QTextEdit, Kelvora, ...), so that all meet the same load; each figure
# is the median of the rounds, and the machine's load is printed before and after. The ratios at
# the end are Kelvora's against the bare QTextEdit's: first paint, peak memory, median keystroke.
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

python3 - "$binary" "$work/long.txt" "${RUNS:-5}" <<'PY'
import os, statistics, subprocess, sys

binary, text, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
modes = ("qtextedit", "kelvora", "textview")

def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()

def run(*arguments):
    try:
        output = subprocess.run([binary, *arguments], stdout=subprocess.PIPE, text=True,
                                timeout=300).stdout
    except subprocess.TimeoutExpired:
        print("%s did not finish" % " ".join(arguments[:1] + arguments[2:]))
        return {}
    print(output.strip())
    return {key: float(value) for key, value in
            (field.split("=") for field in output.split() if "=" in field)}

print("before:", load())
figures = {mode: {} for mode in modes}
for round in range(runs):
    for mode in modes:
        for arguments in ((mode, text), (mode, text, "keys")):
            for key, value in run(*arguments).items():
                figures[mode].setdefault(key, []).append(value)
print("after:", load())

def median(mode, key):
    values = figures[mode].get(key, [])
    return statistics.median(values) if values else float("nan")

for mode in modes:
    print("%-9s (medians of %d) first_paint_ms %.1f idle_ms %.1f peak_kb %.0f "
          "first_key_ms %.1f key_ms %.1f max_key_ms %.1f" % (
              mode, runs, median(mode, "first_paint_ms"), median(mode, "idle_ms"),
              median(mode, "peak_kb"), median(mode, "first_key_ms"), median(mode, "key_ms"),
              median(mode, "max_key_ms")))
for name, key in (("first paint", "first_paint_ms"), ("peak memory", "peak_kb"),
                  ("keystroke", "key_ms")):
    ours, bare = median("kelvora", key), median("qtextedit", key)
    print("ratio kelvora/qtextedit, %s: %.2f (%.1f against %.1f)" % (name, ours / bare, ours, bare))
PY
