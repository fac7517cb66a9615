#!/usr/bin/env bash
# Compares the programs of two builds byte for byte: what dravel, dravel-tool
# (convert, back, check) and sontrak-view write, say and end with, on
# generated panel lists (plain and hostile), their conversions and every test
# fixture.
#   bash tools/compare_programs.sh OLD_BUILD_DIR NEW_BUILD_DIR [lists] [plates]
# Each build folder must hold dravel, dravel-tool, sontrak-view and
# bench/generate_panels.
set -euo pipefail
cd "$(dirname "$0")/.."
program() {  # BUILD NAME: the program wherever that build's layout puts it
  local found
  found=$(find "$1" -maxdepth 3 -type f -name "$2" -perm -u+x -print -quit)
  [[ -n $found ]] || { echo "compare_programs: no $2 in $1" >&2; exit 2; }
  realpath "$found"
}
old_build=$1
new_build=$2
lists=${3:-4}
plates=${4:-200}
generate=$(program "$2" generate_panels)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compared=0
differed=0
# run SIDE NAME INPUT PROGRAM ARGUMENTS...: standard output, standard error,
# status and any page written, in a folder of the side's own, so that the
# paths the programs print are the same on both sides.
run() {
  local side=$1 name=$2 input=$3
  shift 3
  local dir=$work/$side/$name
  mkdir -p "$dir"
  cp "$input" "$dir/in.xml"
  local status=0
  (cd "$dir" && "$@" > out.bin 2> err.txt) || status=$?
  echo "status $status" >> "$dir/err.txt"
}
# compare NAME INPUT TOOL_NAME ARGUMENTS... (in.xml stands for the input)
compare() {
  local name=$1 input=$2 tool=$3
  shift 3
  run old "$name" "$input" "$(program "$old_build" "$tool")" "$@"
  run new "$name" "$input" "$(program "$new_build" "$tool")" "$@"
  compared=$((compared + 1))
  if ! diff -r "$work/old/$name" "$work/new/$name" > "$work/diff.txt"; then
    differed=$((differed + 1))
    echo "DIFFERS: $name ($tool $*)"
    head -20 "$work/diff.txt"
  fi
}
each() {  # NAME INPUT: every program on one input
  local name=$1 input=$2
  compare "$name-dravel" "$input" dravel in.xml out.xml
  compare "$name-view" "$input" sontrak-view in.xml page.html
  compare "$name-check" "$input" dravel-tool check -v in.xml
  compare "$name-json" "$input" dravel-tool check --json in.xml
  compare "$name-convert" "$input" dravel-tool convert -v in.xml -o out.xml
  compare "$name-back" "$input" dravel-tool back -v in.xml -o out.xml
}

for ((seed = 1; seed <= lists; ++seed)); do
  for hostile in 0 15; do
    list=$work/list-$seed-$hostile.xml
    "$generate" "$list" --plates "$plates" --seed "$seed" --hostile "$hostile"
    each "list-$seed-$hostile" "$list"
    "$(program "$old_build" dravel)" "$list" "$work/list-$seed-$hostile.Sontrak.xml" 2> /dev/null || true
    [[ -f $work/list-$seed-$hostile.Sontrak.xml ]] &&
      each "doc-$seed-$hostile" "$work/list-$seed-$hostile.Sontrak.xml"
  done
done
while IFS= read -r -d '' fixture; do
  each "fixture-$compared" "$fixture"
done < <(find converter/tests/data viewer/tests/data dravel-tool/tests/data examples fuzz/corpus \
  -type f -name '*.xml' -print0 | sort -z)

echo "compare_programs: $compared runs compared, $differed differed"
[ "$differed" -eq 0 ]
