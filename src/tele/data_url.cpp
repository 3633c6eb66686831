// The data service's address template and its placeholders.
#include "tele/data_url.h"

#include <cstdio>

namespace tw {

namespace {

// Days from 1 January 1970 to day 1 (1 January 1980): ten years with two leap days.
constexpr long long DAYS_1970_TO_DAY_1 = 3652 - 1;

// Returns false in every case, so a caller can store the reason and leave in one statement. A null
// problem drops the reason.
bool fail(std::string* problem, std::string why) {
    if (problem) *problem = std::move(why);
    return false;
}

std::string two_digits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

// A day in a format of %Y, %y, %m, %d, %s and %%.
bool format_day(std::string_view format, DayNumber day, std::string& out, std::string* problem) {
    int month = 0, dom = 0, year = 0;
    split_day_number(day, month, dom, year);
    // split_day_number counts years from 1900: 85 becomes 1985.
    year += 1900;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // Steps onto the letter after the "%", so "%%Y" gives the text "%Y" and not a year. A "%"
        // at the very end has no letter to read.
        if (++i == format.size()) return fail(problem, "a date format ends in \"%\"");
        switch (format[i]) {
            case 'Y': out += std::to_string(year); break;
            // The second remainder keeps the result from 0 to 99 even if the year were negative.
            case 'y': out += two_digits(((year % 100) + 100) % 100); break;
            case 'm': out += two_digits(month); break;
            case 'd': out += two_digits(dom); break;
            // Midnight UTC of the day in seconds since 1970: day 1 gives (3651 + 1) * 86400 =
            // 315532800.
            case 's': out += std::to_string((DAYS_1970_TO_DAY_1 + day) * 86400LL); break;
            case '%': out += '%'; break;
            default: return fail(problem, std::string("the date format has no %") + format[i]);
        }
    }
    return true;
}

// Changes ASCII letters alone, whatever the locale.
std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The value of one placeholder (the text between the braces), escaped; with `values`
// null only its form is checked.
bool placeholder(std::string_view name, const DataUrlValues* values, std::string& out, std::string* problem) {
    if (name.substr(0, 6) == "ticker" || name.substr(0, 6) == "TICKER") {
        const std::string_view suffix = name.substr(6);
        // A suffix must start with a dot, hyphen or underscore. For ticker ABC, {ticker.us} gives
        // "abc.us" and {TICKER.us} gives "ABC.us", while {tickers} is refused as unknown.
        if (!suffix.empty() && suffix[0] != '.' && suffix[0] != '-' && suffix[0] != '_') {
            return fail(problem, "unknown placeholder {" + std::string(name) + "}");
        }
        if (values) {
            const std::string ticker = name[0] == 't' ? lowered(values->ticker) : values->ticker;
            out += url_escaped(ticker + std::string(suffix));
        }
        return true;
    }
    const size_t colon = name.find(':');
    // Without a colon, substr takes the whole name. The first colon ends the word, so a format may
    // hold further colons.
    const std::string_view word = name.substr(0, colon);
    if (word == "from" || word == "to") {
        const std::string_view format = colon == std::string_view::npos ? "%Y-%m-%d" : name.substr(colon + 1);
        if (format.empty()) return fail(problem, "an empty date format in {" + std::string(name) + "}");
        std::string text;
        // In a check there is no date, so day 1 stands in: the format still runs through
        // format_day and a wrong letter is found, but the text is thrown away.
        if (!format_day(format, values ? (word == "from" ? values->from : values->to) : 1, text, problem))
            return false;
        if (values) out += url_escaped(text);
        return true;
    }
    if (name == "key") {
        if (values) out += url_escaped(values->key);
        return true;
    }
    return fail(problem, "unknown placeholder {" + std::string(name) + "}");
}

// Serves both the check and the real expansion, so the two accept the same syntax. Without values,
// url receives just the literal text and is no usable address.
bool expand(std::string_view t, const DataUrlValues* values, std::string& url, std::string* problem) {
    url.clear();
    if (t.substr(0, 7) != "http://" && t.substr(0, 8) != "https://") {
        return fail(problem, "the address does not start with http:// or https://");
    }
    bool has_ticker = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // The casts keep bytes from 128 up from turning negative where char is signed. Text inside
        // braces does not pass this test; a ticker suffix or a date text is escaped instead.
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127) {
            return fail(problem, "a blank or a character outside ASCII in the address");
        }
        if (c == '}') {
            // Doubled braces stand for one literal brace, so "{{x}}" comes out as "{x}".
            if (i + 1 < t.size() && t[i + 1] == '}') {
                url += '}';
                ++i;
                continue;
            }
            return fail(problem, "a \"}\" without its \"{\"");
        }
        if (c != '{') {
            url += c;
            continue;
        }
        if (i + 1 < t.size() && t[i + 1] == '{') {
            url += '{';
            ++i;
            continue;
        }
        const size_t close = t.find('}', i + 1);
        if (close == std::string_view::npos) return fail(problem, "a \"{\" without its \"}\"");
        const std::string_view name = t.substr(i + 1, close - i - 1);
        if (!placeholder(name, values, url, problem)) return false;
        if (name.substr(0, 6) == "ticker" || name.substr(0, 6) == "TICKER") has_ticker = true;
        // Resumes after the closing brace, since the loop adds one.
        i = close;
    }
    // Without a ticker in it, the address would be the same for all tickers.
    if (!has_ticker) return fail(problem, "the address has no {ticker}");
    return true;
}

}  // namespace

std::string url_escaped(std::string_view text) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Unsigned, so that the shift and the mask below give indexes from 0 to 15 for any byte:
        // "+" is 0x2B and becomes "%2B".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

bool check_data_url(std::string_view url_template, std::string* problem) {
    std::string url;
    return expand(url_template, nullptr, url, problem);
}

// After a false return url may hold the part expanded so far, so use it only on true.
bool expand_data_url(std::string_view url_template, const DataUrlValues& values, std::string& url,
                     std::string* problem) {
    return expand(url_template, &values, url, problem);
}

bool data_url_uses_key(std::string_view url_template) {
    return url_template.find("{key}") != std::string_view::npos;
}

}  // namespace tw
