#!/usr/bin/env bash
# Compares two builds of the conversion core byte for byte: documents, logs,
# warnings, counts and error texts, forward and back, on generated panel lists
# (plain and hostile), barcode selections and every test fixture.
#   bash tools/compare_builds.sh OLD_BUILD_DIR NEW_BUILD_DIR [lists] [plates]
# Each build folder must hold bench/convert_file and bench/generate_panels
# (cmake --build BUILD --target convert_file generate_panels).
set -euo pipefail
cd "$(dirname "$0")/.."
old=$1/bench/convert_file
new=$2/bench/convert_file
generate=$2/bench/generate_panels
lists=${3:-12}
plates=${4:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compared=0
differed=0
# compare NAME INPUT [convert_file arguments]
compare() {
  local name=$1 input=$2
  shift 2
  "$old" "$input" "$work/$name.old" "$@"
  "$new" "$input" "$work/$name.new" "$@"
  compared=$((compared + 1))
  if ! cmp -s "$work/$name.old" "$work/$name.new" || ! cmp -s "$work/$name.old.log" "$work/$name.new.log"; then
    differed=$((differed + 1))
    echo "DIFFERS: $name ($input $*)"
    diff <(cat "$work/$name.old" "$work/$name.old.log") <(cat "$work/$name.new" "$work/$name.new.log") | head -20 || true
  fi
}

for ((seed = 1; seed <= lists; ++seed)); do
  for hostile in 0 3 15; do
    list=$work/list-$seed-$hostile.xml
    "$generate" "$list" --plates "$plates" --seed "$seed" --hostile "$hostile"
    compare "fwd-$seed-$hostile" "$list"
    compare "sel-$seed-$hostile" "$list" --barcode 880000000003 --barcode " 880000000005" --barcode 7 --barcode idx-2
    # The reverse direction reads what the forward one wrote.
    compare "rev-$seed-$hostile" "$work/fwd-$seed-$hostile.old" --reverse
    compare "rsel-$seed-$hostile" "$work/fwd-$seed-$hostile.old" --reverse --barcode 880000000004 --barcode idx-1
  done
done
# Broken documents: the first error in the document must win, with its
# text and position, wherever it falls.
for source in "$work/list-1-0.xml" "$work/list-1-15.xml" "$work/fwd-1-3.old"; do
  python3 - "$source" "$work/broken" <<'PY'
import sys
text = open(sys.argv[1], "rb").read()
base = sys.argv[2] + "-" + str(abs(hash(sys.argv[1])) % 100000)
name = b"<plate " if b"<plate " in text else b"<PanelProduc "
close = b"</plate>" if name == b"<plate " else b"</PanelProduc>"
first, last = text.index(name), text.rindex(name)
middle = text.index(name, len(text) // 2)
cases = {
    "cut-10": text[: len(text) // 10],
    "cut-50": text[: len(text) // 2],
    "cut-last-plate": text[: (last + len(text)) // 2],
    "cut-end": text[:-5],
    "last-close-tag": text[: text.rindex(close)] + close[:-2] + b">" + text[text.rindex(close) + len(close):],
    "last-start-tag": text[:last] + name + b"<" + text[last + len(name):],
    "first-char-ref": text[:first] + name + b'x="&#1;" ' + text[first + len(name):],
    "middle-entity": text[:middle] + name + b'x="&nbsp;" ' + text[middle + len(name):],
    "middle-duplicate": text[:middle] + name + b'dup="1" dup="2" ' + text[middle + len(name):],
    "first-and-last": text[:first] + name + b'x="&#1;" ' + text[first + len(name):last] + name + b"<" + text[last + len(name):],
}
for case, broken in cases.items():
    open(f"{base}-{case}.xml", "wb").write(broken)
PY
done
for broken in "$work"/broken-*.xml; do
  name=$(basename "$broken" .xml)
  compare "$name" "$broken"
  compare "$name-rev" "$broken" --reverse
done

list=$work/grooves.xml
"$generate" "$list" --plates 3 --grooves 2000 --seed 5
compare grooves "$list"
list=$work/contour.xml
"$generate" "$list" --plates 3 --contour-vertices 3000 --seed 6
compare contour "$list"

while IFS= read -r -d '' fixture; do
  name=fixture-$compared
  compare "$name" "$fixture"
  compare "$name-rev" "$fixture" --reverse
done < <(find converter/tests/data examples fuzz/corpus -type f -print0 | sort -z)

echo "compare_builds: $compared runs compared, $differed differed"
[ "$differed" -eq 0 ]
