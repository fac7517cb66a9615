#!/usr/bin/env bash
# Installs what a fresh machine is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ clang clang-format clang-tidy libgtest-dev libbenchmark-dev
          g++-mingw-w64-x86-64-posix wine64 xvfb xauth imagemagick python3
          chromium chromium-driver)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# The page's linter runs on the machine's own Node.js and npm when it has
# them (a Node.js from elsewhere carries its npm, and Debian's would clash).
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# The Windows build comes first: the native test suite runs its programs under Wine.
cmake --preset windows
cmake --build --preset windows
# The release archive, dravel-<version>-win64.zip in build/windows.
cmake --build --preset windows --target package

cmake --preset default
cmake --build --preset default
# Format and clang-tidy, with the default build's compile commands.
bash tools/lint.sh build/default
ctest --preset default

# The release archive unpacked into a fresh folder, each program run from there under Wine.
python3 tools/test_release.py --build build/windows --work build/release-test

# The same suite with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

# The threading tests once more, under ThreadSanitizer.
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan

# A short fuzz run of the conversion entry; any crash, leak, timeout or
# sanitizer report fails it. The working corpus stays in the build folder.
fuzz_seconds=${DRAVEL_FUZZ_SECONDS:-150}
mkdir -p build/sanitize/fuzz-corpus
build/sanitize/fuzz/convert_document_fuzz -max_total_time="$fuzz_seconds" -timeout=20 \
  -rss_limit_mb=4096 -print_final_stats=1 \
  build/sanitize/fuzz-corpus fuzz/corpus converter/tests/data
