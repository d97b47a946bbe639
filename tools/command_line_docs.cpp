// The manual page's and the README's lists of the keys, the pad's buttons and the options, written from
// the one description the help prints (app/command_line.cpp), so that the three never disagree.
//   glimmerquake_docs write SOURCE_DIR   rewrites the lists in README.md and dist/glimmerquake.6.in
//   glimmerquake_docs check SOURCE_DIR   fails, naming the list, when either no longer says the same
// Each list stands between two comment lines of its file, `LIST: written by ...` and `end of LIST`, so
// the prose around it is kept by hand.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace {

enum class Kind { key, pad, option };

struct Section {
    std::string_view list; // its name in the marker lines
    Kind kind;
    std::span<const HelpEntry> entries;
};

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    for (std::size_t end; (end = text.find(separator)) != std::string_view::npos;) {
        parts.emplace_back(text.substr(0, end));
        text.remove_prefix(end + separator.size());
    }
    parts.emplace_back(text);
    return parts;
}

std::string joinWith(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : std::string(separator)) + parts[i];
    }
    return text;
}

bool isOptionWord(std::string_view word) { return !word.empty() && word[0] == '-'; }

// The help's lines joined into one sentence, with its capital and its full stop, and then `more`. A text
// that starts with a key's letter (`b, then Enter`) keeps it small.
std::string sentences(const HelpEntry& entry) {
    std::string text = joinWith(split(entry.text, "\n"), " ");
    const std::size_t firstWordEnd = text.find_first_of(" ,:;");
    if (firstWordEnd == std::string::npos ? text.size() > 1 : firstWordEnd > 1) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    if (text.back() != '.') {
        text += '.';
    }
    if (!entry.more.empty()) {
        text += " " + std::string(entry.more);
    }
    return text;
}

// The words of an option's name that stand for a value: DIR, FILE, N, OUT.gif.
std::vector<std::string> valueWords(const HelpEntry& entry, Kind kind) {
    std::vector<std::string> words;
    if (kind == Kind::option) {
        for (const std::string& part : split(entry.name, ", ")) {
            for (const std::string& word : split(part, " ")) {
                if (!isOptionWord(word)) {
                    words.push_back(word);
                }
            }
        }
    }
    return words;
}

// Calls `replace` on each whole word of `text` and joins the results with the spaces between them.
std::string mapWords(const std::string& text, const std::function<std::string(const std::string&)>& replace) {
    std::vector<std::string> words = split(text, " ");
    for (std::string& word : words) {
        std::size_t start = 0;
        while (start < word.size() && word[start] == '(') {
            ++start;
        }
        std::size_t end = word.size();
        while (end > start && std::string_view(",.;:)").find(word[end - 1]) != std::string_view::npos) {
            --end;
        }
        word = word.substr(0, start) + replace(word.substr(start, end - start)) + word.substr(end);
    }
    return joinWith(words, " ");
}

std::string lowered(std::string word) {
    for (char& c : word) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
}

// Roff: an option's hyphens are minus signs, a backslash is \e, and the only other character beyond
// ASCII is the multiplication sign; a path or a file's name is never hyphenated.
std::string roffWord(const std::string& word) {
    std::string text = word.find_first_of("/$") != std::string::npos ? "\\%" : "";
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\\') {
            text += "\\e";
        } else if (word[i] == '-' && isOptionWord(word)) {
            text += "\\-";
        } else if (word.compare(i, 2, "\u00d7") == 0) {
            text += "\\(mu";
            ++i;
        } else if (static_cast<unsigned char>(word[i]) >= 0x80) {
            throw std::runtime_error("no roff spelling for a character of '" + word + "'");
        } else {
            text += word[i];
        }
    }
    return text;
}

std::string roffName(const HelpEntry& entry, Kind kind) {
    std::vector<std::string> parts;
    for (const std::string& part : split(entry.name, ", ")) {
        std::vector<std::string> words;
        for (const std::string& word : split(part, " ")) {
            if (kind == Kind::option && !isOptionWord(word)) {
                words.push_back("\\fI" + lowered(word) + "\\fR");
            } else if (word == "to") {
                words.push_back(word);
            } else {
                words.push_back("\\fB" + roffWord(word) + "\\fR");
            }
        }
        parts.push_back(joinWith(words, " "));
    }
    return joinWith(parts, ", ");
}

std::string roffEntry(const HelpEntry& entry, Kind kind) {
    const std::vector<std::string> values = valueWords(entry, kind);
    std::string text = mapWords(sentences(entry), [&](const std::string& word) {
        for (const std::string& value : values) {
            if (word == value) {
                return "\\fI" + lowered(word) + "\\fR";
            }
        }
        return roffWord(word);
    });
    // One sentence a line, as roff wants.
    for (std::size_t at = 0; (at = text.find(". ", at)) != std::string::npos; ++at) {
        if (at + 2 < text.size() && std::isupper(static_cast<unsigned char>(text[at + 2]))) {
            text.replace(at + 1, 1, "\n");
        }
    }
    return ".TP\n" + roffName(entry, kind) + "\n" + text + "\n";
}

std::string markdownCell(std::string text) {
    std::string cell;
    for (const char c : text) {
        cell += c == '|' ? std::string("\\|") : std::string(1, c);
    }
    return cell;
}

std::string markdownName(const HelpEntry& entry, Kind kind) {
    if (kind == Kind::pad) {
        return std::string(entry.name);
    }
    std::vector<std::string> parts;
    for (const std::string& part : split(entry.name, ", ")) {
        parts.push_back(kind == Kind::key ? joinWith(split(part, " to "), "` to `") : part);
    }
    return "`" + joinWith(parts, "`, `") + "`";
}

std::string markdownList(const Section& section) {
    static constexpr std::string_view headings[] = {"| Key | What it does |", "| Button | What it does |",
                                                    "| Option | What it does |"};
    std::string text = std::string(headings[static_cast<int>(section.kind)]) + "\n|---|---|\n";
    for (const HelpEntry& entry : section.entries) {
        const std::vector<std::string> values = valueWords(entry, section.kind);
        const std::string description = mapWords(sentences(entry), [&](const std::string& word) {
            for (const std::string& value : values) {
                if (word == value) {
                    return "`" + word + "`";
                }
            }
            return word;
        });
        text += "| " + markdownName(entry, section.kind) + " | " + markdownCell(description) + " |\n";
    }
    return text;
}

std::string roffList(const Section& section) {
    std::string text;
    for (const HelpEntry& entry : section.entries) {
        text += roffEntry(entry, section.kind);
    }
    return text;
}

struct Document {
    std::string path;        // under the source folder
    std::string beginMarker; // before the list's name
    std::string markerEnd;   // after the marker's text
    std::function<std::string(const Section&)> list;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The document with each of its lists as the description says it.
std::string rewritten(const std::string& text, const Document& document, std::span<const Section> sections,
                      std::vector<std::string>& changed) {
    std::string result = text;
    for (const Section& section : sections) {
        const std::string begin = document.beginMarker + std::string(section.list) +
                                  ": written by `make command-line-docs` from src/app/command_line.cpp" +
                                  document.markerEnd + "\n";
        const std::string end =
            document.beginMarker + "end of " + std::string(section.list) + document.markerEnd + "\n";
        const std::size_t start = result.find(begin);
        const std::size_t stop = start == std::string::npos ? start : result.find(end, start);
        if (stop == std::string::npos) {
            throw std::runtime_error(document.path + " has no place for the list of " +
                                     std::string(section.list) + ": the lines '" +
                                     begin.substr(0, begin.size() - 1) + "' and '" +
                                     end.substr(0, end.size() - 1) + "'");
        }
        const std::string wanted = document.list(section);
        const std::size_t listStart = start + begin.size();
        if (result.compare(listStart, stop - listStart, wanted) != 0) {
            changed.push_back(document.path + ": the list of " + std::string(section.list) +
                              " should read\n" + wanted);
            result.replace(listStart, stop - listStart, wanted);
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "write" && mode != "check") {
        std::cerr << "usage: glimmerquake_docs write|check SOURCE_DIR\n";
        return 64;
    }
    const std::string sourceDir = argv[2];
    const Section sections[] = {
        {"keys", Kind::key, keyHelp()},
        {"gamepad", Kind::pad, padHelp()},
        {"options", Kind::option, optionHelp()},
    };
    const Document documents[] = {
        {"README.md", "<!-- ", " -->", markdownList},
        {"dist/glimmerquake.6.in", ".\\\" ", "", roffList},
    };
    try {
        std::vector<std::string> changed;
        for (const Document& document : documents) {
            const std::string path = sourceDir + "/" + document.path;
            const std::string text = readFile(path);
            const std::string wanted = rewritten(text, document, sections, changed);
            if (mode == "write" && wanted != text) {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out << wanted;
                if (!out.flush()) {
                    throw std::runtime_error("cannot write " + path);
                }
                std::cout << "wrote " << document.path << "\n";
            }
        }
        if (mode == "check" && !changed.empty()) {
            for (const std::string& list : changed) {
                std::cerr << list;
            }
            std::cerr
                << "as src/app/command_line.cpp describes them: run 'make command-line-docs' and commit "
                   "what it writes\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "glimmerquake_docs: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
