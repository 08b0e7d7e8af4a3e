#!/bin/sh
# Start-up against FocusWriter (a Qt writing application, Debian package focuswriter) on the same
# machine in one run: for each program, the time from exec to its first window shown and to the
# first character typed into a 1 MB document shown on screen, on a private X server (Xvfb). Each
# program is launched twice untimed first, without a document and ended before anything is typed
# (the work of its first run and of its first rerun is not a daily start); the home these
# launches leave is the one every timed launch starts from, afresh, so that no launch meets what
# the one before left (a program killed after an edit may offer to recover it at its next start,
# in a dialog over the document). Every timed launch opens a new copy of the document, given on
# the command line as a file manager's "Open With" does. Both run with a private session bus, as
# in a desktop session. The launches alternate in rounds (one of each program per round, the
# program that goes first changing from round to round), so that both meet the same load; prints
# the medians of each program and, for each figure, the median of the rounds' ratios Kelvora /
# FocusWriter (with the ratio of the two medians beside it), and the machine's load before and
# after.
# Not part of CI. Installs what it needs when missing (focuswriter, xvfb, dbus-daemon,
# libx11-dev, libxtst-dev, bc; through sudo when not root).
# Usage: bench/startup/run.sh [build folder] [rounds]
#        (a release build gives the meaningful figures)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-${KELVORA_BUILD_DIR:-build}}
rounds=${2:-7}
kelvora="$build/kelvora"
[ -x "$kelvora" ] || { echo "build kelvora first: $kelvora" >&2; exit 1; }

missing=""
command -v focuswriter >/dev/null || missing="$missing focuswriter"
command -v Xvfb >/dev/null || missing="$missing xvfb"
command -v dbus-daemon >/dev/null || missing="$missing dbus-daemon"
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
bus_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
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

# The session bus of the desktop session; without one, each program would have the X server
# start a bus of its own at its first use of D-Bus (autolaunch), which no desktop start pays.
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus"
export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p "$work/bus")"
bus_pid=$(sed -n 2p "$work/bus")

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

# Runs the probe with its arguments in the program's home.
probe() {
    home=$1; shift
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" KELVORA_HOME="$home/kelvora" "$work/startup_probe" "$@"
}

# The untimed first launches of a program, which leave the home its timed launches start from.
prepare() { # name command
    mkdir -p "$work/$1.home"
    probe "$work/$1.home" --no-typing "$2" >/dev/null
    probe "$work/$1.home" --no-typing "$2" >/dev/null
}

# One timed launch of a program, from a fresh copy of its prepared home, into a new copy of the
# document; prints the probe's figures.
launch() { # name command
    home="$work/$1"
    rm -rf "$home"
    cp -a "$work/$1.home" "$home"
    cp "$work/Draft.txt" "$home/Draft.txt"
    probe "$home" "$2" "$home/Draft.txt" || { echo "$1: a timed launch failed" >&2; exit 1; }
}

prepare kelvora "$kelvora"
prepare focuswriter focuswriter
: >"$work/kelvora.txt"
: >"$work/focuswriter.txt"
echo "before: load average $(cut -d' ' -f1-3 /proc/loadavg)"
round=1
while [ "$round" -le "$rounds" ]; do
    if [ $((round % 2)) -eq 1 ]; then
        launch kelvora "$kelvora" >>"$work/kelvora.txt"
        launch focuswriter focuswriter >>"$work/focuswriter.txt"
    else
        launch focuswriter focuswriter >>"$work/focuswriter.txt"
        launch kelvora "$kelvora" >>"$work/kelvora.txt"
    fi
    round=$((round + 1))
done
echo "after: load average $(cut -d' ' -f1-3 /proc/loadavg)"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# One figure of each launch of a program, in the order of the rounds.
figures() { sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" "$work/$1.txt"; }
echo "rounds: $rounds (ms from exec)"
for figure in window_ms settled_ms typed_ms; do
    figures kelvora $figure >"$work/ours"
    figures focuswriter $figure >"$work/theirs"
    ours=$(median <"$work/ours")
    theirs=$(median <"$work/theirs")
    ratio=$(paste "$work/ours" "$work/theirs" | awk '{ printf "%.4f\n", $1 / $2 }' | median)
    printf '%s: kelvora %s, focuswriter %s (medians); ratio %.2f (median of the rounds), %.2f (of the medians)\n' \
        "$figure" "$ours" "$theirs" "$ratio" "$(echo "$ours / $theirs" | bc -l)"
done
