#!/usr/bin/env bash
# Measures the converter on generated panel lists, whole processes: dravel on
# every core and the conversion on one thread, against pugixml loading and
# parsing the input and then the output (R = dravel ÷ both parses), peak
# memory against pugixml's peak on the input plus 32 MiB, and the scaling of
# plates, of grooves on one plate and of contour vertices; then the stage
# benchmarks.
#   bash tools/bench.sh [plates] [runs]     (default: 100000 plates, 5 paired runs, medians)
# DRAVEL_BENCH_STAGES=0 leaves out the stage benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
plates=${1:-100000}
runs=${2:-5}

missing=()
for package in libpugixml-dev libbenchmark-dev python3 time; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
cmake --preset default >/dev/null
cmake --build --preset default --target dravel convert_file generate_panels pugixml_parse converter_bench >/dev/null

bin=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

generate() { "$bin/bench/generate_panels" "$work/$1.xml" "${@:2}" --seed 7; }
generate small --plates 1000
generate half --plates $((plates / 2))
generate full --plates "$plates"
generate g10k --plates 1 --grooves 10000
generate g20k --plates 1 --grooves 20000
generate g50k --plates 1 --grooves 50000
generate g100k --plates 1 --grooves 100000
generate v50k --plates 1 --contour-vertices 50000
generate v100k --plates 1 --contour-vertices 100000

commas() { printf "%s" "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
python3 bench/bench_runs.py "$bin" "$work" "$runs" \
  "small:1,000 plates=$work/small.xml" \
  "plates:$(commas $((plates / 2))) plates=$work/half.xml" \
  "plates:$(commas "$plates") plates=$work/full.xml" \
  "grooves:1 plate, 10,000 grooves=$work/g10k.xml" \
  "grooves:1 plate, 20,000 grooves=$work/g20k.xml" \
  "grooves2:1 plate, 50,000 grooves=$work/g50k.xml" \
  "grooves2:1 plate, 100,000 grooves=$work/g100k.xml" \
  "vertices:1 plate, 50,000-vertex contour=$work/v50k.xml" \
  "vertices:1 plate, 100,000-vertex contour=$work/v100k.xml"

if [ "${DRAVEL_BENCH_STAGES:-1}" != 0 ]; then
  echo
  echo "Stages (decoding, parsing, whole conversion in memory):"
  (cd "$bin/bench" && ./converter_bench --benchmark_filter='/10000$')
fi
