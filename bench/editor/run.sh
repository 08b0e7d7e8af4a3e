#!/bin/sh
# Opening a 10 MB text and typing at its end: the editor (paragraph numbers, lined paper and line
# spacing on) against a bare QTextEdit holding the same text, each in a process of its own. Prints
# time to first paint, median and 99th-percentile time per keystroke (layout and paint included)
# and peak memory, then the largest ratio. Then the editor again with snippet expansion on and
# 1,000 snippets loaded, against the editor without. Then, on a 1 MB text, typing with the live
# word count on against typing with it off: the editor keeps the words of each paragraph and
# counts again only the paragraph typed in, so the ratio stays near 1; count_ms is how long after
# the last keystroke the final count shows. Last, the editor with every writing aid on against the
# bare QTextEdit, on the 10 MB text.
# Every comparison runs its modes alternately in rounds and compares the medians of the rounds,
# with the machine's load printed before and after.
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
# Each comparison runs its modes in rounds (RUNS, 5 by default), one after the other in each round,
# so that all meet the same load, and takes the median of the rounds for each figure; the machine's
# load is printed before and after each.
runs=${RUNS:-5}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
load() { echo "$1: load average $(cut -d' ' -f1-3 /proc/loadavg)"; }
# rounds <tag> <text> <mode>...: each mode's lines go to $work/<tag>-<mode>.out.
rounds() {
    tag=$1
    text=$2
    shift 2
    for mode in "$@"; do
        : > "$work/$tag-$mode.out"
    done
    load before
    round=0
    while [ $round -lt "$runs" ]; do
        for mode in "$@"; do
            "$binary" "$mode" "$text" | tee -a "$work/$tag-$mode.out"
        done
        round=$((round + 1))
    done
    load after
}
# medians <tag> <mode> <name>...: "name=median ..." of the mode's rounds.
medians() {
    file="$work/$1-$2.out"
    shift 2
    for name in "$@"; do
        printf ' %s=%s' "$name" "$(tr ' ' '\n' < "$file" | sed -n "s/^$name=//p" | median)"
    done
}
ratio() { echo "$1 / $2" | bc -l; }

# The bare QTextEdit, the editor and the editor with every aid on, on the 10 MB text.
figures="first_paint_ms median_key_ms p99_key_ms peak_kb"
rounds long "$work/long.txt" qtextedit kelvora kelvora-aids
bare=$(medians long qtextedit $figures)
ours=$(medians long kelvora $figures)
aids=$(medians long kelvora-aids $figures)
echo "qtextedit (medians of $runs):$bare"
echo "kelvora (medians of $runs):$ours"
max=0
for name in $figures; do
    a=$(figure "$ours" $name)
    b=$(figure "$bare" $name)
    r=$(ratio "$a" "$b")
    printf '%s: kelvora %s, qtextedit %s, ratio %.2f\n' "$name" "$a" "$b" "$r"
    max=$(echo "if ($r > $max) $r else $max" | bc -l)
done
printf 'ratio kelvora/qtextedit: %.2f\n' "$max"

# The editor with 1,000 snippets loaded against the editor without, on the 10 MB text.
figures="median_key_ms p99_key_ms peak_kb"
rounds snippets "$work/long.txt" kelvora-snippets kelvora
with=$(medians snippets kelvora-snippets $figures)
without=$(medians snippets kelvora $figures)
for name in $figures; do
    a=$(figure "$with" $name)
    b=$(figure "$without" $name)
    printf '%s (medians of %s): with 1,000 snippets %s, without %s, ratio %.2f\n' "$name" "$runs" \
        "$a" "$b" "$(ratio "$a" "$b")"
done

# The live word count on against off, on the 1 MB text.
rounds one "$work/one.txt" kelvora-wordcount kelvora
plain=$(medians one kelvora median_key_ms p99_key_ms)
counted=$(medians one kelvora-wordcount median_key_ms p99_key_ms count_ms one_count_ms \
    keystrokes counts_shown)
for name in median_key_ms p99_key_ms; do
    a=$(figure "$counted" $name)
    b=$(figure "$plain" $name)
    printf '1 MB, %s (medians of %s): live word count on %s, off %s, ratio %.2f\n' "$name" "$runs" \
        "$a" "$b" "$(ratio "$a" "$b")"
done
printf '1 MB, live word count shown %s ms after the last keystroke (one count: %s ms); counts shown while typing %s keys: %s\n' \
    "$(figure "$counted" count_ms)" "$(figure "$counted" one_count_ms)" "$(figure "$counted" keystrokes)" \
    "$(figure "$counted" counts_shown)"

echo "kelvora-aids (medians of $runs):$aids"
for name in first_paint_ms median_key_ms p99_key_ms peak_kb; do
    a=$(figure "$aids" $name)
    b=$(figure "$bare" $name)
    printf 'every aid on, %s: kelvora %s, qtextedit %s, ratio %.2f\n' "$name" "$a" "$b" \
        "$(ratio "$a" "$b")"
done
