#!/usr/bin/env bash
# Text diff benchmark: make-and-apply (patches from base to changed, applied to a target) on the
# same generated inputs with Kelvora's library and with the Python diff-match-patch module, both
# at their default settings. Builds the benchmark in Release in its own build folder.
# Each case is timed twice: with the C library's default allocator settings, and with malloc
# told to keep freed memory (GLIBC_TUNABLES, the same for both sides), which shows how much of
# the time is spent faulting in fresh pages for the large buffers.
# Both sides first make WARMUP untimed runs, so that the median reflects a process whose
# allocator has settled rather than the first faults of fresh memory.
#   RUNS=5 (timed runs per case, median reported)   WARMUP=2   BUILD_DIR=<repo>/build-diff-bench
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-diff-bench}"
runs="${RUNS:-5}"
warmup="${WARMUP:-2}"
here="$root/bench/textdiff"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_TESTS=OFF \
  > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j3 --target bench_textdiff > /dev/null
bench="$build/bench/textdiff/bench_textdiff"

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
/usr/bin/python3 "$here/reference.py" generate "$data"

keep="glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824"
ratio() { awk -v p="$1" -v k="$2" 'BEGIN { printf "%.1f", p / k }'; }
printf '%-20s %9s | %-29s | %-29s | %s\n' "" "" "default allocator" "malloc keeps freed memory" ""
printf '%-20s %9s | %9s %9s %7s | %9s %9s %7s | %s\n' case chars kelvora python ratio \
  kelvora python ratio same_result
worst=""
worst_kept=""
for name in novel-1mb-200-edits moved-block-100kb few-edits-100kb few-edits-1mb few-edits-10mb; do
  size=$(wc -m < "$data/$name.base")
  python_runs=$runs
  python_warmup=$warmup
  [ "$name" = few-edits-10mb ] && python_runs=3 && python_warmup=$((warmup > 0 ? 1 : 0))
  ours=$("$bench" "$data" "$name" "$runs" "$warmup")
  theirs=$(/usr/bin/python3 "$here/reference.py" time "$data" "$name" "$python_runs" \
    "$python_warmup")
  same=no
  cmp -s "$data/$name.kelvora" "$data/$name.python" && same=yes
  ours_kept=$(GLIBC_TUNABLES=$keep "$bench" "$data" "$name" "$runs" "$warmup")
  theirs_kept=$(GLIBC_TUNABLES=$keep /usr/bin/python3 "$here/reference.py" time "$data" "$name" \
    "$python_runs" "$python_warmup")
  r=$(ratio "$theirs" "$ours")
  r_kept=$(ratio "$theirs_kept" "$ours_kept")
  printf '%-20s %9s | %9s %9s %7s | %9s %9s %7s | %s\n' "$name" "$size" "$ours" "$theirs" "$r" \
    "$ours_kept" "$theirs_kept" "$r_kept" "$same"
  # The headline figure is the lower ratio of the two required cases.
  case "$name" in
    novel-1mb-200-edits|moved-block-100kb)
      if [ -z "$worst" ] || awk -v a="$r" -v b="$worst" 'BEGIN { exit !(a < b) }'; then
        worst=$r
      fi
      if [ -z "$worst_kept" ] || awk -v a="$r_kept" -v b="$worst_kept" 'BEGIN { exit !(a < b) }'; then
        worst_kept=$r_kept
      fi ;;
  esac
done
echo "times are medians in milliseconds of make-and-apply; same_result: identical merged text"
echo "(a side whose diff reaches the default one-second time limit, as on a loaded machine, settles"
echo " for a coarser diff, and the merged texts may then differ)"
echo "ratio python/kelvora with malloc keeping freed memory: $worst_kept"
echo "ratio python/kelvora: $worst"
