#!/bin/sh
# Runs one test binary in a fresh temporary working directory and removes it afterwards.
dir=$(mktemp -d "${TMPDIR:-/tmp}/orvane-test.XXXXXX") || exit 1
cd "$dir" || exit 1
export XDG_CONFIG_HOME="$dir/config"
export ORVANE_TEST_WORKDIR="$dir"
"$@"
rc=$?
cd / && rm -rf "$dir"
exit $rc
