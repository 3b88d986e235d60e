#!/usr/bin/env bash
# Fuzzes with AFL++, under AddressSanitizer, for the given number of seconds in
# all (default 600): two thirds on the tool's whole input (options and dialogue,
# from fuzz/corpus), one third on orbiform-export's input file and command line
# (from the golden files of tests/golden and fuzz/export_corpus). Prints what
# each run did, and exits 1 when it found a crash or a hang; those stay under build/fuzz/findings-NAME/default/crashes and
# hangs, each a test case to replay with the harness, e.g.
#   (cd a-scratch-directory && build/fuzz/fuzz/orbiform_dialogue_harness < CASE)
# Needs Debian's afl++ (which brings clang).
set -euo pipefail
seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export AFL_USE_ASAN=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 AFL_NO_AFFINITY=1
export AFL_SKIP_CRASHES=1 AFL_NO_WARN_INSTABILITY=1
unset AFL_USE_ASAN
found=0

# fuzz NAME SECONDS CORPUS HARNESS [afl-fuzz options...]
fuzz() {
  local name=$1 time=$2 corpus=$3 harness=$4
  shift 4
  local findings="$root/build/fuzz/findings-$name"
  rm -rf "$findings"
  local scratch
  scratch=$(mktemp -d)
  if ! (cd "$scratch" && afl-fuzz -i "$corpus" -o "$findings" -m none -V "$time" -t 2000 "$@" \
    -- "$root/build/fuzz/fuzz/$harness" >"$findings.log" 2>&1); then
    tail -n 30 "$findings.log"
    rm -rf "$scratch"
    exit 1
  fi
  rm -rf "$scratch"
  local stats="$findings/default/fuzzer_stats"
  stat() { sed -n "s/^$1 *: *//p" "$stats"; }
  echo "$name: fuzzed $(stat run_time) s: $(stat execs_done) executions, $(stat corpus_count) paths," \
    "$(stat saved_crashes) crashes, $(stat saved_hangs) hangs"
  if [ "$(stat saved_crashes)" != 0 ] || [ "$(stat saved_hangs)" != 0 ]; then found=1; fi
}

fuzz dialogue $((seconds * 2 / 3)) "$root/fuzz/corpus" orbiform_dialogue_harness -x "$root/fuzz/dialogue.dict"
# The exporter's cases: the golden files, command lines over them and a file
# longer than the reader's buffer.
export_corpus=$(mktemp -d)
cp "$root"/tests/golden/*.vo "$root"/fuzz/export_corpus/* "$export_corpus"
fuzz export $((seconds / 3)) "$export_corpus" orbiform_export_harness
rm -rf "$export_corpus"
exit $found
