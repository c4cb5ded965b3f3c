// The node list as the program prints it, for the suites that check it
// whole: the host's heading, a blank line, the column heading and its rule,
// one line per node, a blank line and the legend.
#pragma once

#include <string>
#include <vector>

namespace panelset::support {

// The two heading rows, which scripts cut the columns by, and the legend.
// Inline, so that a suite's own constants may be built from them.
inline const std::string ListColumnHeading = "Node Baud  User                      From                   Activity";
inline const std::string ListColumnRule =
    "---- ----- ------------------------- ---------------------- -------------------";
inline const std::string ListLegend = "* = on the host's node display";

// The whole list as lines, without their line ends.
std::vector<std::string> NodeListingLines(const std::string& heading, const std::vector<std::string>& nodeLines);

// The whole list with `lineEnd` after every line ("\r\n" from DOS and into
// a Windows pipe or file).
std::string NodeListing(const std::string& heading, const std::vector<std::string>& nodeLines,
                        const std::string& lineEnd = "\n");

// What the list prints before the first node line, for a list cut short.
std::string NodeListingHead(const std::string& heading, const std::string& lineEnd = "\n");

// One node's line from texts of one byte per character: the display mark,
// the node number and the baud text right-aligned, the user and from texts
// padded to their columns, and the activity last.
std::string NodeListLine(bool shown, int node, const std::string& baud, const std::string& user,
                         const std::string& from, const std::string& activity);

}  // namespace panelset::support
