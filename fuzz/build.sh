#!/bin/sh
# Builds the engine fuzz targets with libFuzzer and ASan/UBSan:
#   fuzz/build.sh [output folder]    (default: /work/build-engine-fuzz)
# then run e.g.  <out>/fuzz_dbf_header -max_total_time=300 <out>/corpus-header
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/work/build-engine-fuzz}
mkdir -p "$out"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root -I$root/platform/engine/include"
sources="$root/platform/engine/src/registry.cpp $root/platform/engine/src/file_io.cpp
  $root/platform/engine/src/dbf_header.cpp $root/platform/engine/src/memo_file.cpp
  $root/platform/engine/src/field_conv.cpp $root/platform/engine/src/fields.cpp
  $root/platform/engine/src/table.cpp $root/platform/engine/src/capi.cpp
  $root/platform/engine/expr/dbase_date.cpp $root/platform/paths/paths.cpp
  $root/platform/locks/byte_range_lock.cpp"
for target in fuzz_dbf_header fuzz_memo; do
  clang++ $flags -o "$out/$target" "$root/fuzz/$target.cpp" $sources
done
echo "built in $out"
