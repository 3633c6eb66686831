/*
 * Turns the readable message source into the bytes of a block-structured message file, in two
 * separate steps. The parse step walks the source line by line, keeps the state of the current
 * message in a Parser and stops at the first error. A message is checked for completeness only
 * when the next one starts or the source ends. The build step makes no checks of its own: it
 * relies on the limits enforced while parsing, because lengths, line counts and box edges are
 * stored in single bytes.
 */
#include "msgc/message_source.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace tw::msgc {

namespace {

constexpr int BLOCK = 512;
// 63 entries of 8 bytes fill bytes 0 to 503 of a block, which leaves the words at 506, 508 and 510
// free for links.
constexpr int ENTRIES_PER_BLOCK = 63;
constexpr int MAX_LINE = 255;
constexpr int MAX_DISPLAY_LINES = 255;

// Stores the low byte first, so 0x1234 becomes 34 12. Only 16 bits are kept, and the vector must
// already reach offset + 1.
void put_word(std::vector<uint8_t>& file, size_t offset, int value) {
    file[offset] = static_cast<uint8_t>(value & 0xFF);
    file[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

bool parse_int(const std::string& word, int& value) {
    // Six digits at most keep atoi within int. Signs are refused as non-digits, so a parsed value
    // is never negative.
    if (word.empty() || word.size() > 6) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    value = std::atoi(word.c_str());
    return true;
}

std::string strip_trailing(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

// The 0-based column of the first character that is not printable ASCII, or -1.
int bad_character(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7E) return static_cast<int>(i);
    }
    return -1;
}

// Holds what must survive from one source line to the next. It writes straight into the caller's
// vector and error through references, and the last element of messages is the message still being
// filled.
struct Parser {
    std::vector<SourceMessage>& messages;
    SourceError& error;
    std::map<int, int> seen;  // number -> source line
    // Set by a message line and cleared by its header, which enforces exactly one header ahead of
    // the display lines.
    bool expecting_header = false;

    // Always returns false so that a check can record its error and leave in one return statement.
    bool fail(int line, const std::string& text) {
        error.line = line;
        error.text = text;
        return false;
    }

    bool message_line(int line_number, const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        // message N box T B L R style S
        if (words.size() != 9 || words[2] != "box" || words[7] != "style")
            return fail(line_number, "expected \"message N box TOP BOTTOM LEFT RIGHT style S\"");
        int v[6];
        // Positions of the numeric words; words 0, 2 and 7 are the keywords.
        const int index[6] = {1, 3, 4, 5, 6, 8};
        for (int i = 0; i < 6; ++i)
            if (!parse_int(words[index[i]], v[i]))
                return fail(line_number, "\"" + words[index[i]] + "\" is not a number");
        SourceMessage m;
        m.number = v[0];
        m.top = v[1];
        m.bottom = v[2];
        m.left = v[3];
        m.right = v[4];
        m.style = v[5];
        m.source_line = line_number;
        if (m.number < 1 || m.number > 32767) return fail(line_number, "message number must be 1 to 32767");
        auto it = seen.find(m.number);
        if (it != seen.end())
            return fail(line_number, "message " + std::to_string(m.number) + " already defined at line " +
                                         std::to_string(it->second));
        // Only the far edges need a test: parse_int yields no negatives, and the next check puts
        // top and left below them.
        if (m.bottom > 24 || m.right > 79) return fail(line_number, "box does not lie on the 80 x 25 screen");
        // The frame takes the first and last row and column, so top 5 and bottom 7 leave just row
        // 6 for text.
        if (m.bottom - m.top < 2 || m.right - m.left < 2)
            return fail(line_number, "box has no room for text inside its frame");
        if (m.style > 5) return fail(line_number, "frame style must be 0 to 5");
        // Recorded only once every check has passed; the stored line serves the duplicate error.
        seen[m.number] = line_number;
        messages.push_back(std::move(m));
        expecting_header = true;
        return true;
    }

    bool text_line(int line_number, const std::string& raw, bool header) {
        if (messages.empty()) return fail(line_number, "text line before the first \"message\" line");
        SourceMessage& m = messages.back();
        if (header && !expecting_header)
            return fail(line_number, "second header line for message " + std::to_string(m.number));
        if (!header && expecting_header)
            return fail(line_number, "message " + std::to_string(m.number) + " needs its \">\" header line first");
        std::string text = strip_trailing(raw.substr(1));
        // The index is 0-based and the marker was cut off, so index 0 is column 2 of the source
        // line.
        int bad = bad_character(text);
        if (bad >= 0)
            return fail(line_number,
                        "column " + std::to_string(bad + 2) + ": only printable ASCII characters are allowed");
        // The build step stores each record's length in one byte.
        if (static_cast<int>(text.size()) > MAX_LINE) return fail(line_number, "line longer than 255 characters");
        // The header's width is not tested here, because it matters only if no display lines
        // follow; finish_message decides that.
        if (header) {
            m.header = text;
            expecting_header = false;
            return true;
        }
        int width = box_text_width(m.left, m.right);
        if (static_cast<int>(text.size()) > width)
            return fail(line_number, "line of " + std::to_string(text.size()) +
                                         " characters does not fit the box (" + std::to_string(width) +
                                         " columns)");
        // The directory entry holds the line count in one byte.
        if (static_cast<int>(m.lines.size()) >= MAX_DISPLAY_LINES)
            return fail(line_number, "more than 255 display lines");
        m.lines.push_back(text);
        return true;
    }

    // A message without display lines shows its header, which must fit then.
    bool finish_message(int next_line) {
        // Nothing is open yet when the first message line arrives.
        if (messages.empty()) return true;
        SourceMessage& m = messages.back();
        if (expecting_header)
            return fail(next_line, "message " + std::to_string(m.number) + " has no \">\" header line");
        if (m.lines.empty() && static_cast<int>(m.header.size()) > box_text_width(m.left, m.right))
            return fail(m.source_line, "one-line message does not fit its box");
        return true;
    }
};

}  // namespace

int box_text_width(int left, int right) {
    // Columns strictly between the frame sides, less one blank on each side when there is room:
    // left 10 and right 20 give 9, then 7. An inner width of 1 or 2 is used whole.
    int inner = right - left - 1;
    return inner > 2 ? inner - 2 : inner;
}

int parse_message_source(const std::string& source, std::vector<SourceMessage>& messages, SourceError& error) {
    messages.clear();
    error = SourceError{};
    Parser p{messages, error, {}, false};
    std::istringstream in(source);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a CRLF line; removing it first lets such a blank
        // line count as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '>' || line[0] == '|') {
            if (!p.text_line(number, line, line[0] == '>')) return -1;
            continue;
        }
        if (line[0] == '#') continue;
        // The word must end here or be followed by a space, so "messages" falls through to the
        // unrecognised-line error.
        if (line.rfind("message", 0) == 0 && (line.size() == 7 || line[7] == ' ')) {
            if (!p.finish_message(number)) return -1;
            if (!p.message_line(number, line)) return -1;
            continue;
        }
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        p.fail(number, "unrecognised line (expected \"message\", \">\", \"|\" or \"#\")");
        return -1;
    }
    // No further message line closes the last message, so it is checked here, reported at the line
    // after the end.
    if (!p.finish_message(number + 1)) return -1;
    if (messages.empty()) {
        error.line = 0;
        error.text = "no messages";
        return -1;
    }
    return 0;
}

std::vector<uint8_t> build_message_file(const std::vector<SourceMessage>& messages) {
    int highest = 0;
    for (const auto& m : messages) highest = std::max(highest, m.number);
    // Rounds up: highest number 63 needs one block, 64 needs two. The minimum of 1 keeps block 1
    // present for the free-space words.
    const int directory_blocks = std::max(1, (highest + ENTRIES_PER_BLOCK - 1) / ENTRIES_PER_BLOCK);

    // Zero filling leaves the entries of unused numbers and the last directory link at 0.
    std::vector<uint8_t> file(static_cast<size_t>(directory_blocks) * BLOCK, 0);
    // Directory blocks 1..D, chained through word 510.
    for (int d = 1; d < directory_blocks; ++d) put_word(file, static_cast<size_t>(d - 1) * BLOCK + 510, d + 1);

    // Sorting pointers leaves the caller's order alone and avoids copying the texts.
    std::vector<const SourceMessage*> ordered;
    for (const auto& m : messages) ordered.push_back(&m);
    std::sort(ordered.begin(), ordered.end(),
              [](const SourceMessage* a, const SourceMessage* b) { return a->number < b->number; });

    int next_block = directory_blocks + 1;
    for (const SourceMessage* m : ordered) {
        // The byte stream: the records, then "~".
        std::vector<std::string> records;
        records.push_back(m->header);
        records.insert(records.end(), m->lines.begin(), m->lines.end());
        std::vector<uint8_t> stream;
        for (size_t i = 0; i < records.size(); ++i) {
            // The kind byte tells where a record stands: a lone header gets '|'; with two display
            // lines the three records get '^', '^' and '\'.
            char kind = records.size() == 1 ? '|' : (i + 1 == records.size() ? '\\' : '^');
            stream.push_back(static_cast<uint8_t>(kind));
            stream.push_back(static_cast<uint8_t>(records[i].size()));
            stream.insert(stream.end(), records[i].begin(), records[i].end());
        }
        stream.push_back('~');

        const int first = next_block;
        const size_t payload = BLOCK - 2;
        // Two bytes of each block hold the link, so 510 carry text; a stream of 511 bytes takes
        // two blocks.
        const size_t blocks = (stream.size() + payload - 1) / payload;
        file.resize(file.size() + blocks * BLOCK, 0);
        for (size_t b = 0; b < blocks; ++b) {
            // Block numbers are 1-based, file offsets 0-based.
            size_t base = static_cast<size_t>(next_block - 1) * BLOCK;
            // The last block of a chain keeps the link 0 from the resize.
            if (b + 1 < blocks) put_word(file, base, next_block + 1);
            size_t from = b * payload;
            size_t count = std::min(payload, stream.size() - from);
            std::copy(stream.begin() + static_cast<long>(from), stream.begin() + static_cast<long>(from + count),
                      file.begin() + static_cast<long>(base + 2));
            ++next_block;
        }

        // Number 64 gives d = 1 and k = 1, thus offset 512, the first entry of the second
        // directory block.
        const int d = (m->number - 1) / ENTRIES_PER_BLOCK;
        const int k = m->number - ENTRIES_PER_BLOCK * d;
        size_t entry = static_cast<size_t>(d) * BLOCK + 8 * static_cast<size_t>(k - 1);
        put_word(file, entry, first);
        // A message without display lines counts as one, since its header is shown.
        file[entry + 2] = static_cast<uint8_t>(m->lines.empty() ? 1 : m->lines.size());
        file[entry + 3] = static_cast<uint8_t>(m->top);
        file[entry + 4] = static_cast<uint8_t>(m->bottom);
        file[entry + 5] = static_cast<uint8_t>(m->left);
        file[entry + 6] = static_cast<uint8_t>(m->right);
        file[entry + 7] = static_cast<uint8_t>(m->style);
    }
    // Free-space words of block 1: the next block never used, and no free chain.
    put_word(file, 506, next_block);
    put_word(file, 508, 0);
    return file;
}

}  // namespace tw::msgc
