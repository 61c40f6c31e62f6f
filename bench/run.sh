#!/usr/bin/env bash
# Times whole mirdask runs on a generated 450 by 450 pair, for every operator and colour space,
# with the default 3 by 3 and a 15 by 15 neighbourhood. Prints one line per run: operator, colour
# space, neighbourhood, wall-clock seconds.
#
#   bench/run.sh [path/to/mirdask]        (default build/release/mirdask; `make bench` builds it)
set -euo pipefail
tool=${1:-build/release/mirdask}
makepair=$(dirname "$tool")/makepair
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$makepair" "$work"

printf '%-8s %-7s %-6s %s\n' operator space square seconds
for op in lum chro emerg corr cont fisher; do
  for space in LUV LAB XYZ RGB I1I2I3 O1O2O3; do
    for square in 3 15; do
      neighbourhood=NULL
      [ "$square" = 15 ] && neighbourhood="$work/square15.ngb"
      start=$(date +%s.%N)
      "$tool" -i1 "$work/reference.ppm" -i2 "$work/compared.ppm" -o "$work/map.pgm" \
        -dif "$op" -space "$space" -n "$neighbourhood" > /dev/null
      end=$(date +%s.%N)
      awk -v op="$op" -v space="$space" -v sq="${square}x$square" -v s="$start" -v e="$end" \
        'BEGIN { printf "%-8s %-7s %-6s %.3f\n", op, space, sq, e - s }'
    done
  done
done
