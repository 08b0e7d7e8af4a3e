#!/bin/sh
# Content search of the folder list beside grep -rli and rg -li (ripgrep) over 10,000 text files
# of 10 KB each, then the listing of a folder of 10,000 entries up to its first shown rows.
#
# The three searches run back to back in each round, in a rotating order, so that all of them
# meet the same load; each figure is the median of the rounds (RUNS, 7 by default). Wall time
# and processor time (user and system, every thread) are of whole processes; Kelvora's search
# alone, without the process's start, is shown beside. The machine's load is printed before and
# after. The ratios at the end are Kelvora's whole process against each tool.
# Usage: bench/search/run.sh [build folder]   (a release build gives the meaningful figures)
set -eu
build=${1:-${KELVORA_BUILD_DIR:-build}}
binary="$build/bench/search/bench_search"
listing="$build/bench/search/bench_listing"
for b in "$binary" "$listing"; do
    [ -x "$b" ] || { echo "build bench_search and bench_listing first: $b" >&2; exit 1; }
done
command -v rg > /dev/null || { echo "ripgrep is missing: run scripts/bootstrap" >&2; exit 1; }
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

python3 - "$binary" "$work/tree" "${RUNS:-7}" <<'PY'
import os, re, resource, statistics, subprocess, sys, time

binary, tree, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
tools = [
    ("grep -rli", ["grep", "-rli", "quixotic", tree]),
    ("rg -li", ["rg", "-li", "quixotic", tree]),
    ("kelvora", [binary, tree, "quixotic"]),
]

def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()

def timed(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    output = subprocess.run(command, stdout=subprocess.PIPE, text=True).stdout
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    processor = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, processor, output

def matches(name, output):
    if name == "kelvora":
        return int(re.search(r"(\d+) matches", output).group(1))
    return len(output.splitlines())

print("before:", load())
for _, command in tools:  # warms the file cache and the binaries
    timed(command)
figures = {name: {"wall": [], "processor": [], "matches": set()} for name, _ in tools}
alone = {"wall": [], "processor": []}
for round in range(runs):
    for name, command in tools[round % 3:] + tools[:round % 3]:
        wall, processor, output = timed(command)
        figures[name]["wall"].append(wall)
        figures[name]["processor"].append(processor)
        figures[name]["matches"].add(matches(name, output))
        if name == "kelvora":
            search = re.search(r"search: ([\d.]+) s, ([\d.]+) s processor", output)
            alone["wall"].append(float(search.group(1)))
            alone["processor"].append(float(search.group(2)))
print("after:", load())

median = statistics.median
for name, _ in tools:
    f = figures[name]
    print("%-10s wall %.3f s, processor %.3f s (medians of %d), %s matches" % (
        name, median(f["wall"]), median(f["processor"]), runs,
        "/".join(str(m) for m in sorted(f["matches"]))))
print("kelvora's search alone: wall %.3f s, processor %.3f s" % (
    median(alone["wall"]), median(alone["processor"])))
ours = figures["kelvora"]
for name in ("grep -rli", "rg -li"):
    theirs = figures[name]
    print("ratio kelvora/%s: wall %.2f, processor %.2f" % (
        name.split()[0], median(ours["wall"]) / median(theirs["wall"]),
        median(ours["processor"]) / median(theirs["processor"])))
found = {m for name, _ in tools for m in figures[name]["matches"]}
if len(found) != 1:
    sys.exit("the tools found different numbers of files: %s" % sorted(found))
PY

"$listing" "$work/flat"
