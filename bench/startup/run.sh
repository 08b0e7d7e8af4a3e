#!/bin/sh
# Start-up against FocusWriter (a Qt writing application, Debian package focuswriter) on the same
# machine in one run: for each program, the time from exec to its first window shown and to the
# first character typed into a 1 MB document shown on screen, on a private X server (Xvfb). Each
# program has a home of its own, launched once untimed first (its first-run work is not a daily
# start); every timed launch opens a new copy of the document, given on the command line as a file
# manager's "Open With" does. Prints the medians of each program and the ratios
# Kelvora / FocusWriter.
# Not part of CI. Installs what it needs when missing (focuswriter, xvfb, libx11-dev,
# libxtst-dev, bc; through sudo when not root).
# Usage: bench/startup/run.sh [build folder] [launches per program]
#        (a release build gives the meaningful figures)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-${KELVORA_BUILD_DIR:-build}}
launches=${2:-5}
kelvora="$build/kelvora"
[ -x "$kelvora" ] || { echo "build kelvora first: $kelvora" >&2; exit 1; }

missing=""
command -v focuswriter >/dev/null || missing="$missing focuswriter"
command -v Xvfb >/dev/null || missing="$missing xvfb"
[ -e /usr/include/X11/Xlib.h ] || missing="$missing libx11-dev"
[ -e /usr/include/X11/extensions/XTest.h ] || missing="$missing libxtst-dev"
command -v bc >/dev/null || missing="$missing bc"
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    # The package lists of a fresh machine may be missing or stale.
    $sudo apt-get install -y -q --no-install-recommends $missing >&2 ||
        { $sudo apt-get update -q >&2 &&
              $sudo apt-get install -y -q --no-install-recommends $missing >&2; }
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

c++ -O2 -std=c++17 -o "$work/startup_probe" "$here/startup_probe.cpp" -lXtst -lX11

# A private X server on a free display.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb

python3 - "$work/Draft.txt" <<'PY'
import random, sys
random.seed(7)
words = ("the of and a to in is you that it he was for on are as with his they at be this "
         "from have or by one had not but what all were when we there can an your which their "
         "writing draft chapter notes garden river morning letter window").split()
size = 1024 * 1024
out, total = [], 0
while total < size:
    paragraph = " ".join(random.choice(words) for _ in range(random.randint(20, 120))) + ".\n\n"
    out.append(paragraph)
    total += len(paragraph)
with open(sys.argv[1], "w") as f:
    f.write("".join(out)[:size])
PY

# One launch of a program in its home; prints the probe's figures. The copy opened is removed
# after, wherever the program keeps it.
launch() {
    name=$1; run=$2; shift 2
    home="$work/$name"
    mkdir -p "$home"
    cp "$work/Draft.txt" "$home/Draft-$run.txt"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        KELVORA_HOME="$home/kelvora" "$work/startup_probe" "$@" "$home/Draft-$run.txt"
    find "$home" -name "Draft-$run.txt" -delete
}

launch kelvora 0 "$kelvora" >/dev/null
launch focuswriter 0 focuswriter >/dev/null
: >"$work/kelvora.txt"
: >"$work/focuswriter.txt"
for run in $(seq "$launches"); do
    launch kelvora "$run" "$kelvora" >>"$work/kelvora.txt"
    launch focuswriter "$run" focuswriter >>"$work/focuswriter.txt"
done

median() { # file figure
    tr ' ' '\n' <"$1" | sed -n "s/^$2=//p" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
echo "launches per program: $launches (medians, ms from exec)"
for figure in window_ms settled_ms typed_ms; do
    ours=$(median "$work/kelvora.txt" $figure)
    theirs=$(median "$work/focuswriter.txt" $figure)
    printf '%s: kelvora %s, focuswriter %s, ratio %.2f\n' "$figure" "$ours" "$theirs" \
        "$(echo "$ours / $theirs" | bc -l)"
done
