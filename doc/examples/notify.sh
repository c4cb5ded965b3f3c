#!/bin/sh
# One message per logon and logoff, for a chat bridge to send, from the
# change stream of panelset's watch on standard input:
#
#   panelset --list --json --watch | sh notify.sh | your-chat-bridge
#
# A caller is on a node while it is on the host's node display with the
# operation Online: "JOHN SMITH logged on node 3" when one arrives,
# "JOHN SMITH logged off node 3" when one leaves, both when a node's caller
# changes between two looks.  Each message is written at once.  Needs jq.
set -eu

exec jq --unbuffered -r '
  def online: .on_display and .operation == 3 and .user != "";
  select(.event == "change")
  | .node as $node
  | (if (.before | online) and ((.after | online | not) or .after.user != .before.user)
     then "\(.before.user) logged off node \($node)" else empty end),
    (if (.after | online) and ((.before | online | not) or .after.user != .before.user)
     then "\(.after.user) logged on node \($node)" else empty end)'
