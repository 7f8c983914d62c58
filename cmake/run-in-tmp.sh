#!/bin/sh
# Runs one test binary in a fresh temporary working directory and removes it afterwards.
#   run-in-tmp.sh [--shard k/n] <binary> [args…]
# With --shard the binary runs the k-th, (k+n)-th, … of the test rows it lists (-datatags: each
# data row, and each test function without rows), in their order.
shard=
if [ "$1" = "--shard" ]; then
  shard=$2
  shift 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/orvane-test.XXXXXX") || exit 1
cd "$dir" || exit 1
export XDG_CONFIG_HOME="$dir/config"
export ORVANE_TEST_WORKDIR="$dir"
if [ -n "$shard" ]; then
  bin=$1
  k=${shard%/*}
  n=${shard#*/}
  # "<class> <function>" or "<class> <function> <data tag>" per line
  rows=$("$bin" -datatags 2>/dev/null)
  set -- "$bin"
  i=0
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    rest=${line#* }
    function=${rest%% *}
    if [ $((i % n)) -eq $((k - 1)) ]; then
      if [ "$rest" = "$function" ]; then
        set -- "$@" "$function"
      else
        set -- "$@" "$function:${rest#* }"
      fi
    fi
    i=$((i + 1))
  done <<ROWS
$rows
ROWS
  if [ $# -eq 1 ]; then
    echo "run-in-tmp.sh: $bin lists no test row for shard $shard" >&2
    cd / && rm -rf "$dir"
    exit 1
  fi
fi
"$@"
rc=$?
cd / && rm -rf "$dir"
exit $rc
