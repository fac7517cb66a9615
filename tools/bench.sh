#!/usr/bin/env bash
# Measures the converter on generated panel lists: whole-process time, peak
# memory and throughput of dravel, against pugixml's parse-only time on the
# same file, plus the scaling of plates and of grooves on one plate.
#   bash tools/bench.sh [plates]     (default 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
plates=${1:-100000}

for package in libpugixml-dev time; do
  dpkg -s "$package" >/dev/null 2>&1 || { apt-get update -qq; apt-get install -y -qq "$package"; }
done
cmake --preset default >/dev/null
cmake --build --preset default --target dravel generate_panels pugixml_parse converter_bench >/dev/null

bin=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best of three runs, in seconds; peak resident memory in KiB
measure() {
  local best="" peak=0
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr"; exit 1; }
    read -r seconds kib <"$work/time"
    if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$best $peak"
}

parse_time() {
  local best=""
  for _ in 1 2 3; do
    t=$("$bin/bench/pugixml_parse" "$1")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}

row() {  # label file
  local file=$2 size out
  size=$(stat -c %s "$file")
  read -r seconds kib < <(measure "$bin/converter/dravel" "$file" "$work/out.xml")
  out=$(stat -c %s "$work/out.xml")
  parse=$(parse_time "$file")
  awk -v label="$1" -v size="$size" -v out="$out" -v s="$seconds" -v kib="$kib" -v p="$parse" 'BEGIN {
    mb = size / 1e6
    printf "| %s | %.1f MB | %.2f s | %.1f MB/s | %.2f s | %.2f | %.0f MB | %.2f |\n",
      label, mb, s, mb / s, p, s / p, kib / 1024, kib * 1024 / (size + out)
  }'
}

"$bin/bench/generate_panels" "$work/full.xml" --plates "$plates" --seed 7
"$bin/bench/generate_panels" "$work/half.xml" --plates $((plates / 2)) --seed 7
"$bin/bench/generate_panels" "$work/g10k.xml" --plates 1 --grooves 10000 --seed 7
"$bin/bench/generate_panels" "$work/g20k.xml" --plates 1 --grooves 20000 --seed 7
"$bin/bench/generate_panels" "$work/g100k.xml" --plates 1 --grooves 100000 --seed 7
"$bin/bench/generate_panels" "$work/v100k.xml" --plates 1 --contour-vertices 100000 --seed 7

echo "| input | size | dravel | throughput | pugixml parse | ratio | peak memory | memory ÷ (in + out) |"
echo "|---|---|---|---|---|---|---|---|"
row "$((plates / 2)) plates" "$work/half.xml"
row "$plates plates" "$work/full.xml"
row "1 plate, 10,000 grooves" "$work/g10k.xml"
row "1 plate, 20,000 grooves" "$work/g20k.xml"
row "1 plate, 100,000 grooves" "$work/g100k.xml"
row "1 plate, 100,000-vertex contour" "$work/v100k.xml"
