#!/bin/sh
# A caller has logged on to a node: show the caller on the host's node
# display, online.  Call it from the BBS's logon event, for instance
#
#   logon.sh 3 "Night Owl" "Lake Town, TX" 14400
#
# The BBS lives in /srv/bbs/WC, where MAKEWILD.DAT is, and /srv/bbs is its
# drive C:; change the two lines below for another place, set BBS_FOLDER
# and PANELSET_DRIVE_C in the event's environment, or write bbs and
# drive C in /etc/panelset.conf (panelset.conf(5)).
# The exit code is panelset's: 0 updated, 1 failed, 2 a refused command
# line, 3 the host has not set the node up yet.
set -eu

BBS_FOLDER="${BBS_FOLDER:-/srv/bbs/WC}"
PANELSET_DRIVE_C="${PANELSET_DRIVE_C:-/srv/bbs}"
export PANELSET_DRIVE_C

if [ "$#" -ne 4 ]; then
  echo "usage: logon.sh NODE USER FROM BAUD" >&2
  exit 2
fi

exec panelset -C "$BBS_FOLDER" --node "$1" --user "$2" --from "$3" --baud "$4" --operation 3 --status 0 --quiet
