#!/bin/sh
# The caller has left the node: it waits for the next call, without the
# last caller's name.  Call it from the BBS's logoff event: logoff.sh 3
#
# The BBS lives in /srv/bbs/WC, where MAKEWILD.DAT is, and /srv/bbs is its
# drive C:; change the two lines below for another place, set BBS_FOLDER
# and PANELSET_DRIVE_C in the event's environment, or write bbs and
# drive C in /etc/panelset.conf (panelset.conf(5)).
set -eu

BBS_FOLDER="${BBS_FOLDER:-/srv/bbs/WC}"
PANELSET_DRIVE_C="${PANELSET_DRIVE_C:-/srv/bbs}"
export PANELSET_DRIVE_C

if [ "$#" -ne 1 ]; then
  echo "usage: logoff.sh NODE" >&2
  exit 2
fi

exec panelset -C "$BBS_FOLDER" --node "$1" --user= --from= --baud 0 --operation 1 --quiet
