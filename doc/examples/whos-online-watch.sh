#!/bin/sh
# Keeps a "who's online" web page for the BBS up to date: panelset watches
# the node file, and the page is written anew at each change of a node.
# It lists the callers online (on the host's node display, operation
# Online) with their node, name, "from", activity and the time since their
# node last changed, and at its foot the time of the last change.
#
#   sh whos-online-watch.sh PAGE
#
# Run it where panelset finds MAKEWILD.DAT (the BBS folder, or with it
# along PATH); panelset-whos-online.service beside it runs it for systemd.
# Each page is written beside PAGE and renamed over it, so a web server
# never serves half a page.  Needs jq.  Ends with panelset: exit 0 on
# SIGTERM, 1 with panelset's failure line when the node file is gone.
set -eu

page=$1
new="$page.new"

panelset --list --json --watch | jq --unbuffered -nc '
  def key: .node | tostring;
  def online: .on_display and .operation == 3;
  def doing:
    if .status != 0 and .status_name != null then .status_name else .operation_name // "Unknown" end;
  def ago($time):
    (now - ($time | fromdate)) as $s
    | if $s < 60 then "\($s | floor) s" elif $s < 3600 then "\($s / 60 | floor) min"
      else "\($s / 3600 | floor) h \($s % 3600 / 60 | floor) min" end;
  def page:
    . as $state
    | [
        "<!DOCTYPE html>",
        "<html lang=\"en\">",
        "<head><meta charset=\"utf-8\"><title>Who is online at \(.heading | @html)</title></head>",
        "<body>",
        "<h1>\(.heading | @html)</h1>",
        "<table>",
        "<tr><th>Node</th><th>User</th><th>From</th><th>Doing</th><th>For</th></tr>",
        (.nodes | to_entries | map(.value) | sort_by(.node)[] | select(online)
          | "<tr><td>\(.node)</td><td>\(.user | @html)</td><td>\(.from | @html)</td>" +
            "<td>\(doing | @html)</td><td>\(ago($state.since[key]))</td></tr>"),
        "</table>",
        "<p>Last change: <time>\(.last)</time></p>",
        "</body>",
        "</html>"
      ]
    | join("\n");
  foreach inputs as $event ({heading: "", nodes: {}, since: {}, last: ""};
    if $event.event == "snapshot" then
      .heading = $event.heading
      | .nodes = ($event.nodes | map({key: key, value: .}) | from_entries)
      | .since = (.nodes | map_values($event.time))
      | .last = $event.time
    elif $event.event == "change" then
      .nodes[$event | key] = $event.after | .since[$event | key] = $event.time | .last = $event.time
    else . end;
    select($event.event != "lost") | page)' |
  while IFS= read -r html; do
    printf '%s\n' "$html" | jq -r . > "$new"
    mv "$new" "$page"
  done
