#!/bin/sh
# Builds the MDX page-reader fuzz target (libFuzzer, ASan, UBSan) and a seed
# corpus:   fuzz/mdx/build.sh [output folder]   (default: /work/build-mdx-fuzz)
# then run  <out>/fuzz_mdx_pages -max_total_time=300 -timeout=10 <out>/corpus
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/work/build-mdx-fuzz}
mkdir -p "$out/corpus"
lib="$root/platform/engine/mdx/mdx_keys.cpp $root/platform/engine/mdx/mdx_file.cpp $root/platform/safefile/created_file.cpp"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root" \
  -o "$out/fuzz_mdx_pages" "$root/fuzz/mdx/fuzz_mdx_pages.cpp" $lib
clang++ -std=c++20 -O1 -I"$root" -o "$out/make_seeds" "$root/fuzz/mdx/make_seeds.cpp" $lib
"$out/make_seeds" "$out/corpus"
echo "built in $out"
