#!/bin/sh
# The caller has left the node: it waits for the next call, without the
# last caller's name.  Call it from the BBS's logoff event: logoff.sh 3
set -eu

if [ "$#" -ne 1 ]; then
  echo "usage: logoff.sh NODE" >&2
  exit 2
fi

exec panelset --node "$1" --user= --from= --baud 0 --operation 1 --quiet
