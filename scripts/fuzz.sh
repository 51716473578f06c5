#!/usr/bin/env bash
# The libFuzzer targets (fuzz/NAME_fuzz.cpp -> fuzz_NAME_fuzz), built with
# clang 16, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/
# (or $FP_FUZZ_BUILD_DIR; the replay into build-fuzz-replay/ or
# $FP_FUZZ_REPLAY_DIR). Installs what is missing first.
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
replay_build=${FP_FUZZ_REPLAY_DIR:-$root/build-fuzz-replay}
mode=${1:-}
names=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  stem=${source##*/}
  names+=("${stem%_fuzz.cpp}")
done

# configure_and_build FOLDER SANITIZE_LIBRARIES OPTIMISATION NAME...: the
# targets' own code and the readers compiled into them always carry the
# fuzzer's instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer;
# the libraries they link carry the sanitizers when asked.
configure_and_build() {
  local folder=$1 sanitize=$2 flags=$3
  shift 3
  bash "$root/scripts/setup.sh" --fuzz
  local targets=()
  for name in "$@"; do targets+=("fuzz_${name}_fuzz"); done
  CC=clang-16 CXX=clang++-16 bash "$root/scripts/build.sh" "$folder" -DFP_BUILD_FUZZ=ON -DFP_SANITIZE="$sanitize" \
    -DFP_BUILD_TESTS=OFF -DFP_BUILD_BENCH=OFF -DFP_BUILD_GTK=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" -- "${targets[@]}"
}

# Each input once; the exit status says whether any of them failed. An
# input that runs for a minute counts as a hang.
replay() {
  local name=$1 program=$replay_build/fuzz_${1}_fuzz inputs=()
  for folder in "$root/fuzz/seeds/$name" "$root/fuzz/reproducers/$name"; do
    [[ -d $folder ]] || continue
    while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "$folder" -type f ! -name '*.py' -print0 | sort -z)
  done
  if ((${#inputs[@]} == 0)); then
    # No files: the empty input alone.
    "$program" -runs=0 -timeout=60 >/dev/null 2>"$replay_build/replay-$name.log"
  else
    "$program" -timeout=60 "${inputs[@]}" >/dev/null 2>"$replay_build/replay-$name.log"
  fi
}

case "$mode" in
  build)
    configure_and_build "$build" ON "-O1 -g1" "${names[@]}"
    ;;
  replay)
    # A check that every target builds and still passes its seeds and what
    # it once found: the libraries are built without sanitizers or
    # optimisation, for a quick build.
    configure_and_build "$replay_build" OFF "-O0" "${names[@]}"
    status=0
    for name in "${names[@]}"; do
      if replay "$name"; then
        echo "fuzz: $name replayed"
      else
        echo "fuzz: $name fails on its seeds or reproducers:"
        tail -n 40 "$replay_build/replay-$name.log"
        status=1
      fi
    done
    exit $status
    ;;
  run)
    name=${2:?usage: fuzz.sh run NAME [SECONDS] [libFuzzer options...]}
    seconds=${3:-600}
    shift $(($# < 3 ? $# : 3))
    configure_and_build "$build" ON "-O1 -g1" "$name"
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
