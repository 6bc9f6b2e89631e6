#!/bin/sh
# Builds the engine fuzz targets with libFuzzer and ASan/UBSan:
#   fuzz/build.sh [output folder]    (default: /work/build-engine-fuzz)
# then run e.g.  <out>/fuzz_dbf_header -max_total_time=300 <out>/corpus-header
#           or   <out>/fuzz_expr -max_total_time=300 -timeout=10 <out>/corpus-expr
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/work/build-engine-fuzz}
mkdir -p "$out"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root -I$root/platform/engine/include"
expr="$root/platform/engine/expr/dbase_date.cpp $root/platform/engine/expr/number_format.cpp
  $root/platform/engine/expr/date_picture.cpp $root/platform/engine/expr/compiler.cpp
  $root/platform/engine/expr/evaluator.cpp $root/platform/engine/expr/expression.cpp"
sources="$root/platform/engine/src/registry.cpp $root/platform/engine/src/file_io.cpp
  $root/platform/engine/src/dbf_header.cpp $root/platform/engine/src/memo_file.cpp
  $root/platform/engine/src/field_conv.cpp $root/platform/engine/src/fields.cpp
  $root/platform/engine/src/table.cpp $root/platform/engine/src/capi.cpp
  $root/platform/engine/src/binding.cpp $root/platform/engine/src/index.cpp
  $root/platform/engine/src/capi_index.cpp $root/platform/engine/src/capi_expr.cpp
  $root/platform/engine/src/relate.cpp $expr
  $root/platform/engine/mdx/mdx_keys.cpp $root/platform/engine/mdx/mdx_file.cpp
  $root/platform/paths/paths.cpp $root/platform/locks/byte_range_lock.cpp
  $root/platform/safefile/safe_file.cpp $root/platform/safefile/created_file.cpp"
for target in fuzz_dbf_header fuzz_memo; do
  clang++ $flags -o "$out/$target" "$root/fuzz/$target.cpp" $sources
done
# The expression parser alone, with a seed corpus of the system's own shapes.
clang++ $flags -o "$out/fuzz_expr" "$root/fuzz/fuzz_expr.cpp" $expr
mkdir -p "$out/corpus-expr"
i=0
for seed in "NAME = 'BC' .AND. .NOT. DELETED()" "IIF(OK, STR(AMOUNT,10,2), DTOS(BORN))" \
    "OTHER->NAME \$ UPPER(NOTE)" "BORN + 30 - {01/01/2020} > 5 .OR. EMPTY(NODATE)" \
    "SUBSTR(NAME,2,3)+LEFT(RIGHT(TRIM(NAME),2),1)" "VAL(STR(-AMOUNT**2^0.5,20,4))" \
    "STOD(DTOS(DATE()))=CTOD('01/02/99')" "(PAYID>=\"X\").AND.(PAYID<=\"XZZ\")" \
    "RECNO() % 2 == MOD(RATE, 3)" "PADL(LTRIM(STR(AMOUNT)),12,'0')+SPACE(3)+REPLICATE('x',4)"; do
  printf '%s' "$seed" > "$out/corpus-expr/seed$i"
  i=$((i + 1))
done
echo "built in $out"
