#pragma once
// twdump --track-record: the expert's track record of the security list, one row per
// (security, day) in list order and date order, or with --summary the band table.
#include <cstdio>
#include <vector>

#include "reports/track_record.h"
#include "twdump/table_output.h"

namespace tw {

extern const char* const TWDUMP_TRACK_COLUMNS[];
extern const char* const TWDUMP_TRACK_SUMMARY_COLUMNS[];

void write_track_rows(std::FILE* out, const std::vector<TrackRecordRow>& rows, DumpFormat format);
void write_track_summary(std::FILE* out, const std::vector<TrackBand>& bands, DumpFormat format);

}  // namespace tw
