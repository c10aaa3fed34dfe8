#!/usr/bin/env bash
# A second build, build-asan, with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, running under them the tests of the parsers
# (formulas, report definitions, query-definition and widths files, INI),
# the conversions, the SQL adapter, the report engine and the tax agency's
# QR pictures. Any report fails the run. Called by test.sh after the main build's tests.
set -euo pipefail
cd "$(dirname "$0")/.."

SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitizers \
  -DCMAKE_CXX_FLAGS_SANITIZERS="-O1 -g1 $SAN" -DCMAKE_C_FLAGS_SANITIZERS="-O1 -g1 $SAN" \
  -DCMAKE_EXE_LINKER_FLAGS_SANITIZERS="$SAN" >/dev/null

# Test program and the tests it runs under the sanitizers.
TESTS=(
  "tests/outside/report/outside_report_tests:*"
  "tests/outside/vb/outside_vb_tests:*"
  "tests/outside/db/outside_db_tests:*"
  "tests/outside/qr/outside_qr_tests:*"
  "tests/lookup/lookup_tests:Dispatcher.*:NamingRules.*:Widths.*"
  "tests/startup/startup_tests:StartupParameters.*:Script.*:Builders.*:Apostrofe.*:AdaptaSQL.*:FmtMoneda.*:NumeroEnLetras.*:ImporteEnLetras.*"
)
targets=()
for t in "${TESTS[@]}"; do targets+=("$(basename "${t%%:*}")"); done
cmake --build build-asan --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
fallos=0
for t in "${TESTS[@]}"; do
  prog="${t%%:*}"
  filtro="${t#*:}"
  echo "== sanitizers: $prog ($filtro)"
  if ! "build-asan/$prog" --gtest_filter="$filtro" --gtest_brief=1; then fallos=1; fi
done
exit $fallos
