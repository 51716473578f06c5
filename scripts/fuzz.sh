#!/usr/bin/env bash
# The libFuzzer targets (fuzz/NAME_fuzz.cpp -> fuzz_NAME_fuzz), built with
# clang 16, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/
# (or $FP_FUZZ_BUILD_DIR). Installs what is missing first.
#   fuzz.sh build                  builds every target
#   fuzz.sh replay                 builds, then runs every target once over
#                                  its seeds (fuzz/seeds/NAME) and its
#                                  reproducers (fuzz/reproducers/NAME): any
#                                  crash, leak or sanitizer report fails
#   fuzz.sh run NAME [SECONDS] [libFuzzer options...]
#                                  builds NAME's target and fuzzes it (default
#                                  600 s) from its seeds, keeping what it
#                                  learns in build-fuzz/corpus/NAME and any
#                                  crashing input in build-fuzz/findings/NAME
# FP_JOBS sets the parallel build jobs (default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FP_FUZZ_BUILD_DIR:-$root/build-fuzz}
mode=${1:-}
names=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  stem=${source##*/}
  names+=("${stem%_fuzz.cpp}")
done

configure_and_build() {
  bash "$root/scripts/setup.sh" --fuzz
  local targets=()
  for name in "$@"; do targets+=("fuzz_${name}_fuzz"); done
  # -O1 with line tables, as the sanitizer build of the tests; only the
  # libraries the targets link are built.
  CC=clang-16 CXX=clang++-16 bash "$root/scripts/build.sh" "$build" -DFP_BUILD_FUZZ=ON -DFP_SANITIZE=ON \
    -DFP_BUILD_TESTS=OFF -DFP_BUILD_BENCH=OFF -DFP_BUILD_GTK=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" -- "${targets[@]}"
}

# Each input once; the exit status says whether any of them failed.
replay() {
  local name=$1 program=$build/fuzz_${1}_fuzz inputs=()
  for folder in "$root/fuzz/seeds/$name" "$root/fuzz/reproducers/$name"; do
    [[ -d $folder ]] || continue
    while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "$folder" -type f ! -name '*.py' -print0 | sort -z)
  done
  if ((${#inputs[@]} == 0)); then
    # No files: the empty input alone.
    "$program" -runs=0 >/dev/null 2>"$build/replay-$name.log"
  else
    "$program" "${inputs[@]}" >/dev/null 2>"$build/replay-$name.log"
  fi
}

case "$mode" in
  build)
    configure_and_build "${names[@]}"
    ;;
  replay)
    configure_and_build "${names[@]}"
    status=0
    for name in "${names[@]}"; do
      if replay "$name"; then
        echo "fuzz: $name replayed"
      else
        echo "fuzz: $name fails on its seeds or reproducers:"
        tail -n 40 "$build/replay-$name.log"
        status=1
      fi
    done
    exit $status
    ;;
  run)
    name=${2:?usage: fuzz.sh run NAME [SECONDS] [libFuzzer options...]}
    seconds=${3:-600}
    shift $(($# < 3 ? $# : 3))
    configure_and_build "$name"
    mkdir -p "$build/corpus/$name" "$build/findings/$name"
    seeds=()
    [[ -d $root/fuzz/seeds/$name ]] && seeds+=("$root/fuzz/seeds/$name")
    # The corpus folder first: libFuzzer adds what it learns to it.
    exec "$build/fuzz_${name}_fuzz" -max_total_time="$seconds" -artifact_prefix="$build/findings/$name/" \
      -print_final_stats=1 "$@" "$build/corpus/$name" "${seeds[@]}"
    ;;
  *)
    echo "usage: fuzz.sh build | replay | run NAME [SECONDS] [libFuzzer options...]" >&2
    exit 2
    ;;
esac
