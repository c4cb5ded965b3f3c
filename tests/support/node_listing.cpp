/*
 * Builds the expected node list from texts, with NodeListing joining the lines of NodeListingLines
 * and NodeListLine laying out the node lines handed to them.
 */
#include "tests/support/node_listing.h"

namespace panelset::support {

namespace {

std::string RightAligned(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Padded(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

}  // namespace

std::vector<std::string> NodeListingLines(const std::string& heading, const std::vector<std::string>& nodeLines) {
    std::vector<std::string> lines = {heading, "", ListColumnHeading, ListColumnRule};
    lines.insert(lines.end(), nodeLines.begin(), nodeLines.end());
    lines.insert(lines.end(), {"", ListLegend});
    return lines;
}

std::string NodeListing(const std::string& heading, const std::vector<std::string>& nodeLines,
                        const std::string& lineEnd) {
    std::string text;
    for (const std::string& line : NodeListingLines(heading, nodeLines)) text += line + lineEnd;
    return text;
}

// Repeats the first four lines of NodeListingLines, so the two must change together for this to
// stay a prefix of the whole list.
std::string NodeListingHead(const std::string& heading, const std::string& lineEnd) {
    return heading + lineEnd + lineEnd + ListColumnHeading + lineEnd + ListColumnRule + lineEnd;
}

std::string NodeListLine(bool shown, int node, const std::string& baud, const std::string& user,
                         const std::string& from, const std::string& activity) {
    // The mark and the number share the first column of four: node 3, shown, at 2400 baud starts
    // with "*  3  2400 ". A text wider than its column is not cut and pushes the rest right.
    return std::string(shown ? "*" : " ") + RightAligned(std::to_string(node), 3) + " " + RightAligned(baud, 5) + " " +
           Padded(user, 25) + " " + Padded(from, 22) + " " + activity;
}

}  // namespace panelset::support
