#!/usr/bin/env bash
# Configures and builds one build folder: build.sh FOLDER [cmake options...]
# [-- targets...]. FP_JOBS sets the number of parallel jobs (default: every
# processor this process may run on).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# ccache keys objects by paths relative to the clone and not by the build
# folder, so the program's build (run.sh), the tests' build (test.sh) and
# other clones share every object whose flags agree.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=true
build=$1
shift
options=()
while (($#)) && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
targets=()
if (($#)); then
  shift
  for t in "$@"; do targets+=(--target "$t"); done
fi
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" --parallel "${FP_JOBS:-$(nproc)}" "${targets[@]}"
