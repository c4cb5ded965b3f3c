#!/bin/sh
# Writes a "who's online" web page for the BBS to standard output, from the
# node list that panelset gives as JSON.  Only the nodes on the host's node
# display are shown.  BBS_FOLDER names the BBS folder, where MAKEWILD.DAT
# is; without it the script runs where panelset finds MAKEWILD.DAT (the
# current folder, along PATH, or the bbs of /etc/panelset.conf).  Run it
# for instance every five minutes from cron, with this one line in the
# crontab (crontab -e):
#
# */5 * * * * BBS_FOLDER=/srv/bbs/WC PANELSET_DRIVE_C=/srv/bbs sh /usr/share/doc/panelset/examples/whos-online.sh > /var/www/html/online.html.new && mv /var/www/html/online.html.new /var/www/html/online.html
#
# Needs jq.  Exits non-zero and writes nothing when panelset fails: the
# failure's words are on standard error, and the last good page stays.
set -eu

json=$(panelset ${BBS_FOLDER:+-C "$BBS_FOLDER"} --list --json) || exit 1

# @html escapes < > & ' and " in the names, which callers choose themselves.
printf '%s\n' "$json" | jq -r '
  def doing:
    if .operation == 3 and .status != 0 and .status_name != null then .status_name
    else .operation_name // "Unknown" end;
  "<!DOCTYPE html>",
  "<html lang=\"en\">",
  "<head><meta charset=\"utf-8\"><title>Who is online at \(.heading | @html)</title></head>",
  "<body>",
  "<h1>\(.heading | @html)</h1>",
  "<table>",
  "<tr><th>Node</th><th>User</th><th>From</th><th>Baud</th><th>Doing</th></tr>",
  (.nodes[] | select(.on_display) |
    "<tr><td>\(.node)</td><td>\(.user | @html)</td><td>\(.from | @html)</td>" +
    "<td>\(if .baud == 0 then "LOCAL" else .baud end)</td><td>\(doing | @html)</td></tr>"),
  "</table>",
  "</body>",
  "</html>"'
