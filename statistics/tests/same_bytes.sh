#!/usr/bin/env bash
# same_bytes.sh PRODUCER MPI_PRODUCER FACTS WORK FIXTURES
# The command line end to end: one synthetic sample built on 1 and 3 threads, as 3 shards merged in
# two orders, and on 2 OpenMPI ranks (when MPI_PRODUCER is given) must give identical bytes. The
# real records must give exactly fixtures/produced/meta.json, the file the app's loader test reads,
# and input with no usable game must fail and write nothing.
set -euo pipefail
producer=$1 mpi_producer=$2 facts=$3 work=$4 fixtures=$5
export SOURCE_DATE_EPOCH=1716163200  # 2024-05-20: the same generatedAt in every file
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$producer" synth --facts "$facts" --games 24 --seed 3 --out "$work/sample" 2>/dev/null
"$producer" build --facts "$facts" --jobs 1 --out "$work/one-thread.json" "$work/sample" 2>/dev/null
"$producer" build --facts "$facts" --jobs 3 --out "$work/three-threads.json" "$work/sample" 2>/dev/null
cmp "$work/one-thread.json" "$work/three-threads.json" || fail "1 and 3 threads differ"

for shard in 0 1 2; do
  files=()
  for ((game = shard; game < 24; game += 3)); do
    files+=("$work/sample/SYN1_$game.json" "$work/sample/SYN1_${game}_timeline.json")
  done
  "$producer" build --facts "$facts" --jobs 1 --partial "$work/shard$shard.partial" "${files[@]}" 2>/dev/null
done
"$producer" merge --out "$work/merged-012.json" "$work/shard0.partial" "$work/shard1.partial" "$work/shard2.partial" 2>/dev/null
"$producer" merge --out "$work/merged-201.json" "$work/shard2.partial" "$work/shard0.partial" "$work/shard1.partial" 2>/dev/null
cmp "$work/one-thread.json" "$work/merged-012.json" || fail "shards merged in order 0 1 2 differ"
cmp "$work/one-thread.json" "$work/merged-201.json" || fail "shards merged in order 2 0 1 differ"

if [ -n "$mpi_producer" ]; then
  source "$(dirname "$0")/../mpi-env.sh"
  mpirun -np 2 "$mpi_producer" build --facts "$facts" --jobs 1 --out "$work/mpi.json" "$work/sample" 2>"$work/mpi.log" ||
    { cat "$work/mpi.log" >&2; fail "mpirun -np 2 failed"; }
  cmp "$work/one-thread.json" "$work/mpi.json" || fail "2 MPI ranks differ"
fi

"$producer" build --facts "$facts" --out "$work/real.json" "$fixtures/real" 2>/dev/null
cmp "$work/real.json" "$fixtures/produced/meta.json" ||
  fail "the real records no longer give fixtures/produced/meta.json; if the change is meant, copy $work/real.json there"

mkdir -p "$work/unusable"
echo '{"truncated": ' >"$work/unusable/X_1.json"
echo '{}' >"$work/unusable/X_1_timeline.json"
if "$producer" build --facts "$facts" --out "$work/unusable.json" "$work/unusable" 2>"$work/unusable.log"; then
  fail "a build without usable games succeeded"
fi
grep -q "no usable game" "$work/unusable.log" || fail "no clear message for an empty result"
[ ! -e "$work/unusable.json" ] || fail "a file was written for an empty result"
ls "$work" | grep -q tmp && fail "a temporary file was left behind"
echo "same bytes for 1 and 3 threads, shards in two orders${mpi_producer:+ and 2 MPI ranks}"
