#!/bin/sh
# Content search of the folder list against grep -rli over 10,000 text files of 10 KB each, and
# the listing of a folder of 10,000 entries up to its first shown rows.
# Usage: bench/search/run.sh [build folder]   (a release build gives the meaningful figures)
set -eu
build=${1:-${KELVORA_BUILD_DIR:-build}}
binary="$build/bench/search/bench_search"
[ -x "$binary" ] || { echo "build bench_search first: $binary" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import os, random, sys
root = sys.argv[1]
random.seed(7)
words = ("the of and a to in is you that it he was for on are as with his they at be this "
         "from have or by one had not but what all were when we there can an your which their "
         "writing draft chapter notes garden river morning letter window").split()
for folder in range(100):
    path = os.path.join(root, "tree", "folder%03d" % folder)
    os.makedirs(path)
    for index in range(100):
        text = []
        size = 0
        while size < 10240:
            word = random.choice(words)
            text.append(word)
            size += len(word) + 1
        body = " ".join(text)[:10240]
        if (folder * 100 + index) % 97 == 0:
            body = body[:5000] + " Quixotic " + body[5010:]
        with open(os.path.join(path, "note%03d.txt" % index), "w") as f:
            f.write(body)
flat = os.path.join(root, "flat")
os.makedirs(flat)
for index in range(10000):
    open(os.path.join(flat, "entry %05d.txt" % index), "w").close()
PY

now() { date +%s.%N; }
# Warm the file cache for both.
grep -rli quixotic "$work/tree" > /dev/null || true

start=$(now)
grep_matches=$(grep -rli quixotic "$work/tree" | wc -l)
grep_seconds=$(echo "$(now) - $start" | bc -l)

start=$(now)
kelvora_line=$("$binary" search "$work/tree" quixotic)
kelvora_seconds=$(echo "$(now) - $start" | bc -l)

printf 'grep -rli: %.3f s, %s matches\n' "$grep_seconds" "$grep_matches"
printf 'kelvora (whole process): %.3f s; %s\n' "$kelvora_seconds" "$kelvora_line"
"$binary" list "$work/flat"
printf 'ratio kelvora/grep: %.2f\n' "$(echo "$kelvora_seconds / $grep_seconds" | bc -l)"
