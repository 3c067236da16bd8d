#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang, build-fuzz) and runs each for a while, one after
# the other, starting from its seed corpus; prints the inputs each executed. Fails when a target
# crashes, hangs, leaks or breaks an invariant; the input that did it is kept in
# build-fuzz/artifacts/<target>/ (add it to fuzz/corpus/<target>/ once the fault is fixed).
#
#   scripts/fuzz.sh [seconds per target, default 600] [target...]
#   FUZZ_PARALLEL=2 scripts/fuzz.sh 3600     # two targets at a time (the machine is shared)
#   FUZZ_KEEP_GOING=1 scripts/fuzz.sh 3600    # go on after a fault, collecting every input
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true

declare -A dicts=([fuzz_link_request]=link [fuzz_console_answer]=link [fuzz_module_answer]=module
                  [fuzz_ini_file]=ini [fuzz_settings]=ini [fuzz_float_text]=float [fuzz_appearance]=appearance
                  [fuzz_data_set]=dataset)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DVELSKAR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DVELSKAR_WERROR=ON \
  "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzz_targets -j"${FUZZ_BUILD_JOBS:-4}"

# Every target the build made (the appearance reader only where Qt is installed), or those named.
targets=(fuzz_link_request fuzz_console_answer fuzz_module_answer fuzz_ini_file fuzz_cp1251 fuzz_float_text
         fuzz_settings fuzz_data_set fuzz_archive fuzz_appearance)
[ $# -gt 0 ] && targets=("$@")
built=()
for t in "${targets[@]}"; do
  if [ -x "build-fuzz/bin/$t" ]; then built+=("$t"); else echo "$t: not built here, skipped"; fi
done
targets=("${built[@]}")

run_one() {
  local t=$1 work=build-fuzz/fuzz-work/$1
  rm -rf "$work/artifacts"
  mkdir -p "$work/corpus" "$work/artifacts"
  local args=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$work/artifacts/")
  [ -n "${dicts[$t]:-}" ] && args+=(-dict="fuzz/dict/${dicts[$t]}.dict")
  [ -n "${FUZZ_KEEP_GOING:-}" ] && args+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  # New inputs go to the work corpus; the seeds in the repository stay as they are.
  local rc=0
  build-fuzz/bin/"$t" "${args[@]}" "$work/corpus" "fuzz/corpus/$t" >"$work/log" 2>&1 || rc=$?
  local runs
  # The final statistics, or in fork mode the last progress line ("#<inputs>: cov: ...").
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$' | tail -1 || true)
  [ -z "$runs" ] && runs=$(grep -oE '^#[0-9]+:' "$work/log" | tail -1 | tr -d '#:' || true)
  local faults
  # A slow input is noted by libFuzzer, not a fault: crashes, leaks, hangs and memory blow-ups are.
  faults=$(find "$work/artifacts" -type f ! -name 'slow-unit-*' | wc -l)
  if [ "$faults" -gt 0 ] && [ "$rc" -eq 0 ]; then rc=1; fi
  if [ "$rc" -eq 0 ]; then
    printf '%-22s %12s inputs  ok\n' "$t" "${runs:-0}"
  else
    printf '%-22s %12s inputs  FAILED (exit %s, %s faulty inputs in %s), see %s\n' "$t" "${runs:-0}" "$rc" \
      "$faults" "$work/artifacts" "$work/log"
    grep -E 'ERROR|INVARIANT|detail:|SUMMARY|Test unit written' "$work/log" | head -20 | sed 's/^/    /'
  fi
  return "$rc"
}

parallel=${FUZZ_PARALLEL:-1}
failed=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" & pids+=($!)
  if [ "${#pids[@]}" -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=$((failed + 1))
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=$((failed + 1)); done
echo "fuzz targets: $((${#targets[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
