#!/usr/bin/env bash
# Text diff benchmark: make-and-apply (patches from base to changed, applied to a target) on the
# same generated inputs with Kelvora's library and with the Python diff-match-patch module, both
# at their default settings. Builds the benchmark in Release in its own build folder.
#
# Each case is timed with two allocator settings, the same for both sides:
# - malloc told to keep freed memory (GLIBC_TUNABLES): the fair comparison and the headline.
#   With the C library's defaults, every large string Python makes is a fresh mapping whose
#   pages fault in one by one, and that, not the diff, is most of its time;
# - the C library's default settings.
# Both sides first make WARMUP untimed runs, so that the median reflects a process whose
# allocator has settled rather than the first faults of fresh memory. Both sides time the
# process's processor time (on a busy machine the wall clock mostly counts the waits for a
# core), in samples of at least 50 ms: a case that runs for less is repeated back to back within
# the sample (the repeats double until a sample lasts that long) and the sample's time divided
# by the repeats. Our side of the 100 kB cases runs for a few dozen microseconds, where one
# interrupt or migration would otherwise move the ratio; both sides are timed alike, so the
# comparison stays fair.
#   RUNS=<timed samples per case, median reported; by default 21, 11 or 5 by the case's size>
#   WARMUP=2   BUILD_DIR=<repo>/build-diff-bench
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-diff-bench}"
warmup="${WARMUP:-2}"
here="$root/bench/textdiff"
cases=(novel-1mb-200-edits moved-block-100kb few-edits-100kb few-edits-1mb few-edits-10mb)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_TESTS=OFF \
  > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j2 --target bench_textdiff > /dev/null
bench="$build/bench/textdiff/bench_textdiff"

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
/usr/bin/python3 "$here/reference.py" generate "$data"

keep="glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824"

# time_case TUNABLES CASE: "kelvora python same" (medians in milliseconds; same: identical
# merged text)
time_case() {
  local tunables=$1 name=$2 runs python_runs python_warmup=$warmup
  case "$name" in
    *-100kb) runs=${RUNS:-21} ;;
    *-10mb) runs=${RUNS:-5} ;;
    *) runs=${RUNS:-11} ;;
  esac
  python_runs=$runs
  [ "$name" = few-edits-10mb ] && python_runs=3 && python_warmup=$((warmup > 0 ? 1 : 0))
  local ours theirs same=no
  ours=$(GLIBC_TUNABLES=$tunables "$bench" "$data" "$name" "$runs" "$warmup")
  theirs=$(GLIBC_TUNABLES=$tunables /usr/bin/python3 "$here/reference.py" time "$data" "$name" \
    "$python_runs" "$python_warmup")
  cmp -s "$data/$name.kelvora" "$data/$name.python" && same=yes
  echo "$ours $theirs $same"
}

# table TITLE TUNABLES: prints one table and sets `lowest` to its lowest ratio
table() {
  local title=$1 tunables=$2
  echo "$title"
  printf '%-20s %9s %10s %10s %7s  %s\n' case chars kelvora python ratio same_result
  lowest=""
  for name in "${cases[@]}"; do
    local size ours theirs same ratio
    size=$(wc -m < "$data/$name.base")
    read -r ours theirs same < <(time_case "$tunables" "$name")
    ratio=$(awk -v p="$theirs" -v k="$ours" 'BEGIN { printf "%.1f", p / k }')
    printf '%-20s %9s %10s %10s %7s  %s\n' "$name" "$size" "$ours" "$theirs" "$ratio" "$same"
    if [ -z "$lowest" ] || awk -v a="$ratio" -v b="$lowest" 'BEGIN { exit !(a < b) }'; then
      lowest=$ratio
    fi
  done
  echo
}

table "malloc keeps freed memory (both sides):" "$keep"
kept=$lowest
table "default allocator settings (both sides):" ""
default=$lowest
echo "times are medians of one make-and-apply in milliseconds of processor time (samples of 50 ms"
echo "or more, short cases repeated within a sample); ratio: python / kelvora;"
echo "same_result: identical merged text (a side whose diff reaches the default one-second time"
echo "limit, as on a loaded machine, settles for a coarser diff, and the texts may then differ)"
echo "lowest ratio python/kelvora, default allocator settings: $default"
echo "lowest ratio python/kelvora, malloc keeping freed memory: $kept"
