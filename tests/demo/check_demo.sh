#!/usr/bin/env bash
# ovra_demo says on stderr why a client did not run or did not end by
# itself, and answers the status a shell would.
#   check_demo.sh OVRA_DEMO
set -uo pipefail
demo=$1
work=$(mktemp -d /tmp/ovra-demo-check-XXXXXX)
trap 'rm -rf "$work"' EXIT
touch "$work/not-executable"
failures=0

# expect STATUS STDERR_REGEX [ARG...]: runs ovra_demo with the ARGs; an
# empty STDERR_REGEX wants nothing on stderr.
expect() {
  local want=$1 pattern=$2 status=0 ok=yes
  shift 2
  LC_ALL=C timeout -k 10 120 "$demo" "$@" > "$work/out" 2> "$work/err" || status=$?
  [ "$status" -eq "$want" ] || ok=
  if [ -n "$pattern" ]; then grep -qE -- "$pattern" "$work/err" || ok=; else [ ! -s "$work/err" ] || ok=; fi
  if [ -n "$ok" ]; then
    echo "ok: ovra_demo $*: status $status${pattern:+, $(head -n 1 "$work/err")}"
    return
  fi
  echo "FAIL: ovra_demo $*: status $status (want $want), stderr (want ${pattern:-nothing}):"
  sed 's/^/  /' "$work/err"
  failures=$((failures + 1))
}

expect 2 '^usage: .*ovra_demo PROGRAM \[ARG\.\.\.\]$'
expect 127 '^ovra_demo: cannot run /nonexistent: No such file or directory$' /nonexistent
expect 126 "^ovra_demo: cannot run $work/not-executable: Permission denied$" "$work/not-executable"
expect 143 '^ovra_demo: /bin/sh ended by signal 15 \(Terminated\)$' /bin/sh -c 'kill -TERM $$'
# The client's own status passes through without a word; its last argument
# is the server's HOST:PORT.
expect 3 '' /bin/sh -c 'case $0 in 127.0.0.1:[0-9]*) exit 3 ;; esac; exit 9'

[ "$failures" -eq 0 ]
