#!/bin/sh
# Opening a 10 MB text and typing at its end: the editor (paragraph numbers, lined paper and line
# spacing on) against a bare QTextEdit holding the same text, each in a process of its own. Prints
# time to first paint, median and 99th-percentile time per keystroke (layout and paint included)
# and peak memory, then the largest ratio. Then the editor again with snippet expansion on and
# 1,000 snippets loaded, against the editor without, five runs each. Last, on a 1 MB text, typing
# with the live word count on against typing with it off: the editor keeps the words of each
# paragraph and counts again only the paragraph typed in, so the ratio stays near 1; count_ms is
# how long after the last keystroke the final count shows.
# Last, the editor with every writing aid on against the bare QTextEdit, on the 10 MB text. The
# bare QTextEdit, the editor and the editor with every aid are medians of alternating runs, with
# the machine's load printed before and after them.
# Usage: bench/editor/run.sh [build folder]   (a release build gives the meaningful figures)
set -eu
build=${1:-${KELVORA_BUILD_DIR:-build}}
binary="$build/bench/editor/bench_editor"
[ -x "$binary" ] || { echo "build bench_editor first: $binary" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELVORA_HOME="$work/home"

make_text() {
python3 - "$1" "$2" <<'PY'
import random, sys
random.seed(11)
words = ("the of and a to in is you that it he was for on are as with his they at be this "
         "from have or by one had not but what all were when we there can an your which their "
         "writing draft chapter notes garden river morning letter window").split()
size = int(sys.argv[2]) * 1024 * 1024
out = []
total = 0
while total < size:
    paragraph = " ".join(random.choice(words) for _ in range(random.randint(20, 120))) + ".\n"
    if random.random() < 0.2:
        paragraph += "\n"
    out.append(paragraph)
    total += len(paragraph)
with open(sys.argv[1], "w") as f:
    f.write("".join(out)[:size])
PY
}
make_text "$work/long.txt" 10
make_text "$work/one.txt" 1

figure() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
# The bare QTextEdit, the editor and the editor with every aid on run in rounds (RUNS, 5 by
# default), one after the other in each round, so that all meet the same load; each figure below
# is the median of the rounds.
runs=${RUNS:-5}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: > "$work/qtextedit.out"
: > "$work/kelvora.out"
: > "$work/kelvora-aids.out"
echo "before: load average $(cut -d' ' -f1-3 /proc/loadavg)"
round=0
while [ $round -lt "$runs" ]; do
    for mode in qtextedit kelvora kelvora-aids; do
        "$binary" $mode "$work/long.txt" | tee -a "$work/$mode.out"
    done
    round=$((round + 1))
done
echo "after: load average $(cut -d' ' -f1-3 /proc/loadavg)"
medianOf() { tr ' ' '\n' < "$work/$1.out" | sed -n "s/^$2=//p" | median; }
bare=""
ours=""
aids=""
for name in first_paint_ms median_key_ms p99_key_ms peak_kb; do
    bare="$bare $name=$(medianOf qtextedit $name)"
    ours="$ours $name=$(medianOf kelvora $name)"
    aids="$aids $name=$(medianOf kelvora-aids $name)"
done
echo "qtextedit (medians of $runs):$bare"
echo "kelvora (medians of $runs):$ours"
max=0
for name in first_paint_ms median_key_ms p99_key_ms peak_kb; do
    a=$(figure "$ours" $name)
    b=$(figure "$bare" $name)
    r=$(echo "$a / $b" | bc -l)
    printf '%s: kelvora %s, qtextedit %s, ratio %.2f\n' "$name" "$a" "$b" "$r"
    max=$(echo "if ($r > $max) $r else $max" | bc -l)
done
printf 'ratio kelvora/qtextedit: %.2f\n' "$max"

# Keystroke times are small beside a busy machine's noise: both run five times, alternating, and
# the best of each figure is compared.
best() { sort -g | head -1; }
with=""
without=""
for round in 1 2 3 4 5; do
    with="$with $("$binary" kelvora-snippets "$work/long.txt" | tr ' ' '\n' | grep =)"
    without="$without $("$binary" kelvora "$work/long.txt" | tr ' ' '\n' | grep =)"
done
for name in median_key_ms p99_key_ms peak_kb; do
    a=$(echo "$with" | tr ' ' '\n' | sed -n "s/^$name=//p" | best)
    b=$(echo "$without" | tr ' ' '\n' | sed -n "s/^$name=//p" | best)
    printf '%s (best of 5): with 1,000 snippets %s, without %s, ratio %.2f\n' "$name" "$a" "$b" \
        "$(echo "$a / $b" | bc -l)"
done

plain=$("$binary" kelvora "$work/one.txt")
counted=$("$binary" kelvora-wordcount "$work/one.txt")
echo "$plain"
echo "$counted"
for name in median_key_ms p99_key_ms; do
    a=$(figure "$counted" $name)
    b=$(figure "$plain" $name)
    printf '1 MB, %s: live word count on %s, off %s, ratio %.2f\n' "$name" "$a" "$b" \
        "$(echo "$a / $b" | bc -l)"
done
printf '1 MB, live word count shown %s ms after the last keystroke (one count: %s ms); counts shown while typing %s keys: %s\n' \
    "$(figure "$counted" count_ms)" "$(figure "$counted" one_count_ms)" "$(figure "$counted" keystrokes)" \
    "$(figure "$counted" counts_shown)"

echo "kelvora-aids (medians of $runs):$aids"
for name in first_paint_ms median_key_ms p99_key_ms peak_kb; do
    a=$(figure "$aids" $name)
    b=$(figure "$bare" $name)
    printf 'every aid on, %s: kelvora %s, qtextedit %s, ratio %.2f\n' "$name" "$a" "$b" \
        "$(echo "$a / $b" | bc -l)"
done
