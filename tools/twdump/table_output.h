#pragma once
// The tables twdump writes: CSV with a header row, or one JSON object per line, from rows
// of text cells. An empty cell is null in JSON; a numeric cell is written unquoted.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "storage/calendar.h"

namespace tw {

enum class DumpFormat { csv, json };

// A cell's text and whether it is a number.
using TableCell = std::pair<std::string, bool>;

// `columns` ends with nullptr; every row has one cell a column.
class TableWriter {
public:
    TableWriter(std::FILE* out, const char* const* columns, DumpFormat format);
    void row(const std::vector<TableCell>& cells);

private:
    std::FILE* out_;
    const char* const* columns_;
    DumpFormat format_;
};

// A double with nine significant digits (a 32-bit float comes back exactly); "" for a
// value that is not finite.
std::string number_text(double value);

// A day as mm/dd/yyyy, with the full year, as the command line takes it.
std::string full_date_text(DayNumber day);

}  // namespace tw
