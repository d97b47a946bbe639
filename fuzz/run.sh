#!/usr/bin/env bash
# Runs each fuzz target of BUILD_DIR for N inputs from its seeds in fuzz/corpus/<target>/ and prints the
# inputs run per target. New inputs go to a scratch corpus, not into the repository; an input that fails
# is kept as BUILD_DIR/fuzz-failures/<target>-crash-... and the script fails.
#   usage: fuzz/run.sh BUILD_DIR N      (FUZZ_SEED picks another random seed; the default is fixed)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR N" >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
runs="$2"
seed="${FUZZ_SEED:-437}"

failures="$build/fuzz-failures"
mkdir -p "$failures"

# The longest input each target gets: four records and a header; a long typed line; a long answer; a
# replay of a few dozen lines.
# Record inputs may be that long from the start, or mutations would cut every seed file short.
declare -A options=([records_fuzz]="-max_len=7400 -len_control=0" [code_page_fuzz]="-max_len=1024"
                    [speed_answer_fuzz]="-max_len=64" [replay_fuzz]="-max_len=4096"
                    [hall_submission_fuzz]="-max_len=4096")

# The game flushes the record file to the disk at every close, which costs more than the rest of a run:
# the targets' scratch folders go to a memory file system where the machine has one. A target that fails
# leaves its folder behind; the trap clears it.
memory=/dev/shm
[ -d "$memory" ] && [ -w "$memory" ] || memory="${TMPDIR:-/tmp}"
scratch="$(mktemp -d "$memory/glimmerquake-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"

status=0
targets=(records_fuzz code_page_fuzz speed_answer_fuzz replay_fuzz)
# Built where the hall is.
[ -x "$build/fuzz/hall_submission_fuzz" ] && targets+=(hall_submission_fuzz)
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  cp "$here/corpus/$target"/* "$scratch/$target/"
  log="$scratch/$target.log"
  start=$(date +%s%N)
  # shellcheck disable=SC2086 # the options are words
  if TMPDIR="$scratch/tmp" "$build/fuzz/$target" -runs="$runs" -seed="$seed" ${options[$target]} \
       -artifact_prefix="$failures/$target-" -print_final_stats=1 "$scratch/$target" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  tenths=$((($(date +%s%N) - start) / 100000000))
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  printf '%-18s %s inputs run in %d.%d s (seed %s): %s\n' "$target" "${done_runs:-?}" \
    $((tenths / 10)) $((tenths % 10)) "$seed" "$result"
  if [ "$result" != ok ]; then
    # The report from its first line (a failed check or a sanitizer's error) on.
    first=$(grep -n -m1 -E '^check failed|ERROR: |runtime error' "$log" | cut -d: -f1 || true)
    tail -n +"${first:-1}" "$log" | head -n 200
  fi
done
exit $status
