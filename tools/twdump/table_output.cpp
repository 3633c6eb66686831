// CSV and JSON-lines tables of text cells.
#include "twdump/table_output.h"

#include <cmath>

#include "storage/printable_text.h"

namespace tw {

namespace {

// Cells hold names and codes read from the lists: no control byte of theirs may reach
// the terminal or the file the export goes to.
void put_csv_cell(std::FILE* out, const std::string& cell) {
    const std::string text = printable_utf8(cell);
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        std::fputs(text.c_str(), out);
        return;
    }
    // A quote inside a quoted cell is doubled: A "B", C is written as "A ""B"", C".
    std::fputc('"', out);
    for (char ch : text) {
        if (ch == '"') std::fputc('"', out);
        std::fputc(ch, out);
    }
    std::fputc('"', out);
}

// JSON allows no raw control characters in a string. Only quotes and backslashes are escaped here,
// so this relies on printable_utf8 leaving none.
void put_json_string(std::FILE* out, const std::string& cell) {
    std::fputc('"', out);
    for (unsigned char ch : printable_utf8(cell)) {
        if (ch == '"' || ch == '\\') std::fputc('\\', out);
        std::fputc(ch, out);
    }
    std::fputc('"', out);
}

}  // namespace

// The CSV header is written at once, even if no row follows; JSON repeats the names in each object
// instead. The column array is not copied and must outlive the writer.
TableWriter::TableWriter(std::FILE* out, const char* const* columns, DumpFormat format)
    : out_(out), columns_(columns), format_(format) {
    if (format_ != DumpFormat::csv) return;
    for (int k = 0; columns_[k]; ++k) {
        if (k) std::fputc(',', out_);
        std::fputs(columns_[k], out_);
    }
    std::fputc('\n', out_);
}

void TableWriter::row(const std::vector<TableCell>& cells) {
    if (format_ == DumpFormat::json) std::fputc('{', out_);
    // Stops at the shorter of the two lists, so cells beyond the last column are dropped.
    for (size_t k = 0; k < cells.size() && columns_[k]; ++k) {
        const auto& [text, numeric] = cells[k];
        if (k) std::fputc(',', out_);
        if (format_ == DumpFormat::csv) {
            put_csv_cell(out_, text);
            continue;
        }
        put_json_string(out_, columns_[k]);
        std::fputc(':', out_);
        // Tested before `numeric`, so a missing number becomes null and not an empty value, which
        // would break the JSON.
        if (text.empty()) {
            std::fputs("null", out_);
        } else if (numeric) {
            std::fputs(text.c_str(), out_);
        } else {
            put_json_string(out_, text);
        }
    }
    std::fputs(format_ == DumpFormat::json ? "}\n" : "\n", out_);
}

// The float 0.1f gives "0.100000001". Infinity and NaN have no JSON form, and the empty text makes
// them null there.
std::string number_text(double value) {
    if (!std::isfinite(value)) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// split_day_number counts years from 1900, so 124 is printed as 2024.
std::string full_date_text(DayNumber day) {
    int month = 0, day_of_month = 0, year = 0;
    split_day_number(day, month, day_of_month, year);
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", month, day_of_month, year + 1900);
    return text;
}

}  // namespace tw
