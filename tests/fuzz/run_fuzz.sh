#!/usr/bin/env bash
# Runs one fuzz target for VORDA_FUZZ_SECONDS (default 60) on its corpus and on the seeds the
# tests left; any crash, leak, undefined behaviour, input slower than 30 s or run over the
# memory cap (VORDA_FUZZ_RSS_MB, default 2048) fails, with the input kept in artifacts/.
# usage: run_fuzz.sh TARGET KIND SELECTORS MAX_LEN [TEST...]
#   SELECTORS: the target reads a first byte that picks one of that many ways to use the rest
#   (0: none); each seed is tried with every one. TEST: programs that write the seeds, run
#   first when there are none yet.
set -euo pipefail
target=$1 kind=$2 selectors=$3 maxlen=$4
shift 4
name=$(basename "$target")
dir=${VORDA_FUZZ_DIR:?}
seeds=$VORDA_FUZZ_SEEDS/$kind

have_seeds() { compgen -G "$seeds/????????????????" >/dev/null; }
if ! have_seeds; then
  for t in "$@"; do "$t" >/dev/null 2>&1 || true; done
fi
have_seeds || { echo "no seeds in $seeds: the tests that write them did not run" >&2; exit 1; }

start=$dir/start/$name
rm -rf "$start"
mkdir -p "$start" "$dir/corpus/$name" "$dir/artifacts"
if [ "$selectors" -eq 0 ]; then
  cp "$seeds"/???????????????? "$start/"
else
  perl -e 'my ($n, $out, @seeds) = @ARGV;
    for my $f (@seeds) {
      open(my $in, "<:raw", $f) or die "$f: $!"; local $/; my $bytes = <$in>; close $in;
      (my $name = $f) =~ s{.*/}{};
      for my $i (0 .. $n - 1) {
        open(my $o, ">:raw", "$out/$i-$name") or die "$out: $!"; print $o chr($i), $bytes; close $o;
      }
    }' "$selectors" "$start" "$seeds"/????????????????
fi

# The target's own inputs must not be taken for the tests' seeds.
exec env -u VORDA_FUZZ_SEEDS "$target" -max_total_time="${VORDA_FUZZ_SECONDS:-60}" \
  -rss_limit_mb="${VORDA_FUZZ_RSS_MB:-2048}" -timeout=30 -max_len="$maxlen" -print_final_stats=1 \
  -artifact_prefix="$dir/artifacts/$name-" "$dir/corpus/$name" "$start"
