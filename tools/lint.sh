#!/usr/bin/env bash
# Format and static checks; any finding fails.
#   bash tools/lint.sh [BUILD_DIR]   (default build/default, which must be configured)
# clang-format (style from .clang-format) checks every C++ file of the tree
# without changing it; clang-tidy (checks from .clang-tidy) reads the programs'
# sources with the compile commands of the build. ESLint (versions pinned in
# viewer/page/package-lock.json) checks the preview page's script.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

# The GB18030 table is generated (tools/generate_gb18030_table.py) and kept
# as the generator writes it.
mapfile -t cpp_files < <(find base converter front_end dravel-tool extension findings viewer bench tools \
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

if [[ ! -f $build/compile_commands.json ]]; then
  echo "lint: $build/compile_commands.json is missing; configure the build first" >&2
  exit 1
fi
# Only the files the build compiles, so that each is read with its own flags.
run-clang-tidy -p "$build" -quiet -j 2 \
  "$PWD/(base/src|converter/src|converter/program|front_end/src|findings/src|viewer/src|dravel-tool/src)/.*\.cpp\$" > "$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2 || cat "$build/clang-tidy.log" >&2
  echo "clang-tidy: findings above (whole output in $build/clang-tidy.log)" >&2
  exit 1
}
echo "clang-tidy: no findings"
