#!/bin/sh
# Puts every node of the BBS back to "Waiting for Calls" with blank user
# and from texts and no baud rate: a BBS that crashed leaves its callers
# "online" on every node.  Run it at boot, before the BBS starts, for
# instance from a systemd unit (Type=oneshot, Before= the BBS's own unit):
#
#   ExecStart=/bin/sh /usr/share/doc/panelset/examples/reset-nodes.sh
#
# The BBS lives in /srv/bbs/WC, where MAKEWILD.DAT is, and /srv/bbs is its
# drive C:; change the two lines below for another place, set BBS_FOLDER
# and PANELSET_DRIVE_C, or write bbs and drive C in /etc/panelset.conf.
# The exit code is panelset's: 0 every node reset, 1 a node failed (its
# line says which were reset before it).
set -eu

BBS_FOLDER="${BBS_FOLDER:-/srv/bbs/WC}"
PANELSET_DRIVE_C="${PANELSET_DRIVE_C:-/srv/bbs}"
export PANELSET_DRIVE_C

exec panelset -C "$BBS_FOLDER" --all --operation 1 --user "" --from "" --baud 0 --quiet
