#!/usr/bin/env bash
# Installs what is missing (the program's packages and the test peers),
# builds everything, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh test
# Every C++ file in the project's style (.clang-format); a file that is not
# fails the run before anything is built.
./scripts/formato.sh
cmake -S . -B build -G Ninja -DKV_WARNINGS_AS_ERRORS=ON -DKV_TESTS=ON
cmake --build build
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600)
# The parsers, conversions, SQL adapter and report engine again, built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan).
./scripts/sanitizers.sh
