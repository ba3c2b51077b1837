#!/bin/sh
# Runs a command with its output kept aside, and shows that output only when the command fails:
#   tools/demo/quietly.sh COMMAND [ARG...]
# The demo's output then begins with its own lines, not with those of the build before it.
set -u

log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
trap 'exit 130' INT TERM

status=0
"$@" >"$log" 2>&1 || status=$?
[ "$status" -eq 0 ] || cat "$log" >&2
exit "$status"
