#!/usr/bin/env bash
# Format and static checks; any finding fails.
#   bash tools/lint.sh [BUILD_DIR [WINDOWS_BUILD_DIR]]
#   (default build/default and build/windows, which must be configured)
# clang-format (style from .clang-format) checks every C++ file of the tree
# without changing it; clang-tidy (checks from .clang-tidy, and the folders'
# own .clang-tidy) reads the programs' sources and the tests with the compile
# commands of the native build, and quillet, its stand-ins and the Windows half
# of the platform layer with those of the windows build. ESLint (versions
# pinned in viewer/page/package-lock.json) checks the preview page's script.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
windows_build=${2:-build/windows}

# The GB18030 table is generated (tools/generate_gb18030_table.py) and kept
# as the generator writes it.
mapfile -t cpp_files < <(find base converter front_end dravel-tool extension findings fuzz job viewer bench tools win32 \
  \( -name '*.cpp' -o -name '*.h' \) -not -path '*/build/*' \
  -not -path 'converter/src/util/gb18030_index.cpp' -not -path '*/node_modules/*' | sort)
clang-format --dry-run -Werror "${cpp_files[@]}"
echo "clang-format: ${#cpp_files[@]} files checked"

if command -v npm >/dev/null; then
  (cd viewer/page && npm ci --no-audit --no-fund --loglevel=error && npm run --silent lint)
  echo "eslint: the page's script and its tests checked"
else
  echo "eslint: skipped, npm is not installed (Debian package npm)"
fi

for folder in "$build" "$windows_build"; do
  if [[ ! -f $folder/compile_commands.json ]]; then
    echo "lint: $folder/compile_commands.json is missing; configure that build first" >&2
    exit 1
  fi
done

# tidy <build> <file pattern> [run-clang-tidy options...]
# Only the files the build compiles, so that each is read with its own flags.
tidy() {
  local folder=$1 pattern=$2
  shift 2
  run-clang-tidy -p "$folder" -quiet -j 2 "$@" "$pattern" > "$folder/clang-tidy.log" 2>&1 || {
    grep -E 'warning:|error:' "$folder/clang-tidy.log" | sort -u >&2 || cat "$folder/clang-tidy.log" >&2
    echo "clang-tidy: findings above (whole output in $folder/clang-tidy.log)" >&2
    exit 1
  }
}

tidy "$build" "$PWD/(converter/program|(base|converter|front_end|findings|job|viewer|dravel-tool)/(src|tests))/.*\\.cpp\$"

# clang reads the mingw-w64 build for its target, but does not find the C++
# library of a GCC whose version folder is not a plain number (12-posix):
# the compiler itself names its C++ include folders.
compiler=$(sed -n 's/^ *"command": "\([^ ]*g++[^ ]*\) .*/\1/p' "$windows_build/compile_commands.json" | head -n 1)
mapfile -t cxx_folders < <("$compiler" -E -x c++ -v /dev/null 2>&1 | sed -n 's|^ \(/.*/include/c++.*\)$|\1|p')
windows_arguments=(-extra-arg=--target=x86_64-w64-mingw32)
for cxx_folder in "${cxx_folders[@]}"; do windows_arguments+=("-extra-arg=-isystem$cxx_folder"); done
tidy "$windows_build" "$PWD/(extension/.*|front_end/src/platform_win32)\\.cpp\$" "${windows_arguments[@]}"
echo "clang-tidy: no findings"
