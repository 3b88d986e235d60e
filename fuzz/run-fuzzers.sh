#!/usr/bin/env bash
# Fuzzes the tool's whole input (options and dialogue) with AFL++ for the given
# number of seconds (default 600), starting from the committed corpus, and prints
# what it did. Exits 1 when it found a crash or a hang; they stay under
# build/fuzz/findings/default/crashes and hangs, each a test case to replay with
#   (cd a-scratch-directory && build/fuzz/fuzz/orbiform_dialogue_harness < CASE)
# Needs Debian's afl++ (which brings clang).
set -euo pipefail
seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

findings="$root/build/fuzz/findings"
rm -rf "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 AFL_NO_AFFINITY=1
export AFL_SKIP_CRASHES=1 AFL_NO_WARN_INSTABILITY=1
(cd "$scratch" && afl-fuzz -i "$root/fuzz/corpus" -o "$findings" -x "$root/fuzz/dialogue.dict" \
  -V "$seconds" -t 2000 -- "$root/build/fuzz/fuzz/orbiform_dialogue_harness" >"$findings.log" 2>&1) || {
  tail -n 30 "$findings.log"
  exit 1
}

stats="$findings/default/fuzzer_stats"
stat() { sed -n "s/^$1 *: *//p" "$stats"; }
crashes=$(stat saved_crashes)
hangs=$(stat saved_hangs)
echo "fuzzed $(stat run_time) s: $(stat execs_done) executions, $(stat corpus_count) paths, $crashes crashes, $hangs hangs"
[ "$crashes" = 0 ] && [ "$hangs" = 0 ]
