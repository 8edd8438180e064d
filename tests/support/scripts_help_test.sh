#!/usr/bin/env bash
# Every script in scripts/ answers --help and -h with its usage and exits 0
# without doing anything else: the tools a script works with are replaced
# by stubs that note each call, and no call may be noted.
#   tests/support/scripts_help_test.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
stubs="$(mktemp -d)"
trap 'rm -rf "$stubs"' EXIT
for tool in cmake ctest ninja make sudo apt-get apt dpkg dpkg-query git taskset python3 clang clang++ gcc g++ \
  ccache xvfb-run Xvfb; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\nexit 1\n' "$tool" "$stubs" > "$stubs/$tool"
  chmod +x "$stubs/$tool"
done
failed=0
for script in "$source_dir"/scripts/*; do
  [ -f "$script" ] && [ -x "$script" ] || continue
  for flag in --help -h; do
    rm -f "$stubs/calls"
    output="$(cd "$stubs" && PATH="$stubs:$PATH" timeout 60 "$script" "$flag" 2>&1)"
    rc=$?
    name="scripts/$(basename "$script") $flag"
    if [ "$rc" -ne 0 ]; then
      echo "$name: exit status $rc"; failed=1
    fi
    if [ -z "$output" ]; then
      echo "$name: no usage printed"; failed=1
    fi
    if [ -s "$stubs/calls" ]; then
      echo "$name: ran $(head -3 "$stubs/calls" | tr "\n" ";") ..."; failed=1
    fi
  done
done
[ "$failed" -eq 0 ] && echo "every script answers --help and -h"
exit "$failed"
