#!/usr/bin/env bash
# Measures the converter on generated panel lists, whole processes, and prints
# the figures its speed is judged by, each with its goal and ✓ or ✗: dravel's
# instructions against pugixml parsing the input (callgrind, on 1,000 plates
# and on one plate of 20,000 grooves or contour vertices), dravel writing its
# flushed file against writing to /dev/null on [plates] plates, peak memory
# against pugixml's on plates/10, plates/2 and plates, the conversion on two
# threads against one, the cost per doubling of plates, sontrak-view
# against dravel on a 5,000-plate job, and the processor time of the hot
# folder (dravel-tool watch --once) on that job against sontrak-view's
# (bench/bench_runs.py); wall times against pugixml's are printed for
# information. Then the stage benchmarks.
# The machine's load is printed before and after, for quoting the figures
# with it: wall-time figures hold only on a quiet machine, instruction counts
# on any.
#   bash tools/bench.sh [plates] [runs]     (default: 100000 plates, 5 paired runs, medians)
#   bash tools/bench.sh 10000 1             (a quick try)
# DRAVEL_BENCH_STAGES=0 leaves out the stage benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
plates=${1:-100000}
runs=${2:-5}

missing=()
for package in libpugixml-dev libbenchmark-dev python3 time valgrind; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
targets=(dravel dravel-tool convert_file generate_panels pugixml_parse sontrak-view)
[ "${DRAVEL_BENCH_STAGES:-1}" = 0 ] || targets+=(converter_bench)
cmake --preset default >/dev/null
cmake --build --preset default --target "${targets[@]}" >/dev/null

bin=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

load() { echo "Load $1: $(uptime | sed 's/.*load average: //') (1, 5, 15 minutes), $(nproc) processors"; }
load "at the start"
echo
python3 bench/bench_runs.py "$bin" "$work" "$runs" "$plates"

if [ "${DRAVEL_BENCH_STAGES:-1}" != 0 ]; then
  echo
  echo "Stages (decoding, parsing, whole conversion in memory):"
  (cd "$bin/bench" && ./converter_bench --benchmark_filter='/10000$')
fi
echo
load "at the end"
