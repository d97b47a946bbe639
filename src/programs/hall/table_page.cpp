// The table page (see table_page.h). Every text from an entry is escaped; ids are the hall's own digits.
#include "programs/hall/table_page.h"

// Builds the whole page as one string, from entries that already carry their places. The escaping
// goes through the text once, character by character, so the ampersand of an entity it has just
// written is never escaped again. It covers both kinds of quotes, so the result fits an attribute
// value as well as a cell. tablePage passes each text field of an entry through it and writes the
// numbers as they are.
std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string tablePage(const EntryPage& page, int64_t offset, int64_t limit) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Glimmerquake hall of fame</title>\n</head>\n<body>\n<h1>Glimmerquake hall of fame</h1>\n"
        "<p>Every win here was played again by the game before it was listed. A replay proves that these inputs "
        "give this win in this version; it cannot prove that a person's hands made them.</p>\n"
        "<table>\n<thead><tr><th>Place</th><th>Name</th><th>Level</th><th>Speed</th><th>Fuel</th>"
        "<th>Flights</th><th>Accepted (UTC)</th><th>Version</th><th>Replay</th></tr></thead>\n<tbody>\n";
    for (const StoredEntry& entry : page.entries) {
        html += "<tr><td>" + std::to_string(entry.place) + "</td><td>" + htmlEscaped(entry.facts.name) + "</td><td>" +
                std::to_string(entry.facts.level) + "</td><td>" + std::to_string(entry.facts.speed) + "</td><td>" +
                std::to_string(entry.facts.fuel) + "</td><td>" + std::to_string(entry.facts.flights) + "</td><td>" +
                htmlEscaped(entry.accepted) + "</td><td>" + htmlEscaped(entry.facts.version) +
                "</td><td><a href=\"/play/?replay=/api/v1/entries/" + htmlEscaped(entry.id) +
                "/replay\">watch</a></td></tr>\n";
    }
    html += "</tbody>\n</table>\n<p>" + std::to_string(page.total) + " entries.";
    if (offset > 0) {
        // A short step back stops at the first row: with limit 50, offset 120 leads to 70 and
        // offset 30 to 0.
        const int64_t earlier = offset > limit ? offset - limit : 0;
        html += " <a href=\"/?offset=" + std::to_string(earlier) + "\">Higher places</a>";
    }
    // Strictly less, so a full last page gets no link to an empty one: offset 50 and limit 50 of
    // 100 entries end the table.
    if (offset + limit < page.total) {
        html += " <a href=\"/?offset=" + std::to_string(offset + limit) + "\">Lower places</a>";
    }
    html += "</p>\n</body>\n</html>\n";
    return html;
}
