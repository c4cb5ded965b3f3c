#!/bin/sh
# A caller has logged on to a node: show the caller on the host's node
# display, online.  Call it from the BBS's logon event, for instance
#
#   logon.sh 3 "Night Owl" "Lake Town, TX" 14400
#
# The exit code is panelset's: 0 updated, 1 failed, 2 a refused command
# line, 3 the host has not set the node up yet.
set -eu

if [ "$#" -ne 4 ]; then
  echo "usage: logon.sh NODE USER FROM BAUD" >&2
  exit 2
fi

exec panelset --node "$1" --user "$2" --from "$3" --baud "$4" --operation 3 --status 0 --quiet
