#!/bin/sh
# The long convergence run: KELVORA_SYNC_ROUNDS rounds (default 500) of random changes on both
# sides with injected faults, against the emulator.
#   tests/store/sync/long-convergence.sh [build folder] [rounds] [seed]
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-"$root/build"}
export KELVORA_SYNC_ROUNDS=${2:-500}
export KELVORA_SYNC_SEED=${3:-20261214}
export KELVORA_SOURCE_DIR="$root" KELVORA_BUILD_DIR="$build" QT_QPA_PLATFORM=offscreen
# Qt Test stops a test function after five minutes unless told otherwise.
export QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-36000000}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}
# Every round reports itself, and the injected faults make warnings: Qt Test would fall silent
# after its default of 2000 messages.
exec "$build/tests/store/sync/test_store_sync_convergence" -maxwarnings 0 randomRoundsConverge
