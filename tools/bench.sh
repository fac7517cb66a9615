#!/usr/bin/env bash
# Measures the converter on generated panel lists: whole-process time,
# throughput, plates per second and peak memory of dravel, against the time
# pugixml needs just to parse the same file; the scaling of plates and of
# grooves on one plate; and the stage benchmarks.
#   bash tools/bench.sh [plates] [runs]     (default: 100000 plates, best of 3 runs)
# DRAVEL_BENCH_STAGES=0 leaves out the stage benchmarks.
#
# Times are the best of the runs: elapsed ("wall") and processor time (user +
# system, "cpu"), which other work on the machine disturbs less. The ratios
# divide dravel's whole run (reading, converting, writing) by pugixml's parse
# of the file already in memory, each measured the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
plates=${1:-100000}
runs=${2:-3}

missing=()
for package in libpugixml-dev libbenchmark-dev time; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
cmake --preset default >/dev/null
cmake --build --preset default --target dravel generate_panels pugixml_parse converter_bench >/dev/null

bin=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "wall cpu peak_kib": the best wall time with its processor time, and the
# largest resident size of all runs.
measure_dravel() {
  local best="" best_cpu="" peak=0 wall user system kib
  for ((run = 0; run < runs; ++run)); do
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$bin/converter/dravel" "$1" "$work/out.xml" \
      2>"$work/stderr" || { cat "$work/stderr"; exit 1; }
    read -r wall user system kib <"$work/time"
    if [ -z "$best" ] || awk "BEGIN{exit !($wall < $best)}"; then
      best=$wall
      best_cpu=$(awk "BEGIN{print $user + $system}")
    fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$best $best_cpu $peak"
}

# "wall cpu": pugixml's parse, best of the runs by each measure.
measure_pugixml() {
  local best_wall="" best_cpu="" wall cpu
  for ((run = 0; run < runs; ++run)); do
    read -r wall cpu < <("$bin/bench/pugixml_parse" "$1")
    if [ -z "$best_wall" ] || awk "BEGIN{exit !($wall < $best_wall)}"; then best_wall=$wall; fi
    if [ -z "$best_cpu" ] || awk "BEGIN{exit !($cpu < $best_cpu)}"; then best_cpu=$cpu; fi
  done
  echo "$best_wall $best_cpu"
}

declare -A wall_of
row() {  # label file plates
  local label=$1 file=$2 count=$3 size out wall cpu kib parse_wall parse_cpu
  size=$(stat -c %s "$file")
  read -r wall cpu kib < <(measure_dravel "$file")
  out=$(stat -c %s "$work/out.xml")
  read -r parse_wall parse_cpu < <(measure_pugixml "$file")
  wall_of[$label]=$wall
  awk -v label="$label" -v size="$size" -v out="$out" -v count="$count" -v wall="$wall" \
      -v cpu="$cpu" -v kib="$kib" -v pwall="$parse_wall" -v pcpu="$parse_cpu" 'BEGIN {
    mb = size / 1e6
    printf "| %s | %.1f MB | %.1f MB | %.2f s / %.2f s | %.0f MB/s | %.0f | %.2f s / %.2f s | %.1f / %.1f | %.0f MB | %.2f | %.2f |\n",
      label, mb, out / 1e6, wall, cpu, mb / wall, count / wall, pwall, pcpu, wall / pwall, cpu / pcpu,
      kib * 1024 / 1e6, kib * 1024 / (size + out), kib * 1024 / (4 * size + out)
  }'
}

generate() { "$bin/bench/generate_panels" "$work/$1.xml" "${@:2}" --seed 7; }
generate full --plates "$plates"
generate half --plates $((plates / 2))
generate g10k --plates 1 --grooves 10000
generate g20k --plates 1 --grooves 20000
generate g50k --plates 1 --grooves 50000
generate g100k --plates 1 --grooves 100000
generate v50k --plates 1 --contour-vertices 50000
generate v100k --plates 1 --contour-vertices 100000

echo "| input | size | output | dravel wall / cpu | throughput | plates/s | pugixml parse wall / cpu | ratio wall / cpu | peak memory | memory ÷ (in + out) | memory ÷ (4 in + out) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
row "$((plates / 2)) plates" "$work/half.xml" $((plates / 2))
row "$plates plates" "$work/full.xml" "$plates"
row "1 plate, 10,000 grooves" "$work/g10k.xml" 1
row "1 plate, 20,000 grooves" "$work/g20k.xml" 1
row "1 plate, 50,000 grooves" "$work/g50k.xml" 1
row "1 plate, 100,000 grooves" "$work/g100k.xml" 1
row "1 plate, 50,000-vertex contour" "$work/v50k.xml" 1
row "1 plate, 100,000-vertex contour" "$work/v100k.xml" 1

echo
echo "Scaling (time of the doubled input ÷ time of the input; at most 2.2 allowed):"
scaling() { awk -v a="${wall_of[$2]}" -v b="${wall_of[$3]}" -v label="$1" \
              'BEGIN { printf "- %s: %.2f\n", label, a / b }'; }
scaling "plates $((plates / 2)) → $plates" "$plates plates" "$((plates / 2)) plates"
scaling "grooves 10,000 → 20,000" "1 plate, 20,000 grooves" "1 plate, 10,000 grooves"
scaling "grooves 50,000 → 100,000" "1 plate, 100,000 grooves" "1 plate, 50,000 grooves"
scaling "contour vertices 50,000 → 100,000" "1 plate, 100,000-vertex contour" "1 plate, 50,000-vertex contour"

if [ "${DRAVEL_BENCH_STAGES:-1}" != 0 ]; then
  echo
  echo "Stages (decoding, parsing, whole conversion in memory):"
  (cd "$bin/bench" && ./converter_bench --benchmark_filter='/10000$')
fi
