// twdump --home DIR [--data DIR] --market MM/DD/YYYY TICKER
// twdump --home DIR [--data DIR] --market MM/DD/YYYY --all [--format csv|json] [--jobs N]
// twdump --home DIR [--data DIR] --market MM/DD/YYYY --track-record [--from MM/DD/YYYY]
//        [--to MM/DD/YYYY] [--summary] [--format csv|json] [--jobs N]
//
// Writes the 166 analysis window positions of TICKER for the market date as CSV on
// standard output; with --all, the day's results of every security of the list, one row
// each; with --track-record, the ratings of past market dates beside the forward changes
// of the close, or the band table with --summary. The home's "SYSPARMS.IDX" gives the data path and the holidays;
// --data names a host folder that holds the price files instead of the data path.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>

#include "analysis/history.h"
#include "platform/dos.h"
#include "platform/installation.h"
#include "platform/worker_pool.h"
#include "storage/price_file.h"
#include "storage/system_parameters.h"
#include "twdump/twdump.h"
#include "twdump/twdump_all.h"
#include "twdump/twdump_track.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes one security's analysis window as CSV.", "twdump"};
    app.set_version_flag("--version", tw::version_line("twdump"));
    std::string home, data, market_text, ticker;
    app.add_option("--home", home, "home folder (drive C, holds SYSPARMS.IDX)")->required();
    app.add_option("--data", data, "host folder of the price files (instead of the data path)");
    app.add_option("--market", market_text, "market date MM/DD/YYYY")->required();
    bool all = false;
    std::string format = "csv";
    auto* ticker_option = app.add_option("ticker", ticker, "security symbol");
    auto* all_flag = app.add_flag("--all", all, "one row per security of the list instead");
    bool track = false, summary = false;
    std::string from_text, to_text;
    auto* track_flag = app.add_flag("--track-record", track,
                                    "the expert's track record: one row per security and past day");
    app.add_option("--from", from_text, "with --track-record: the first market date rated, MM/DD/YYYY")
        ->needs(track_flag);
    app.add_option("--to", to_text, "with --track-record: the last market date rated, MM/DD/YYYY")
        ->needs(track_flag);
    app.add_flag("--summary", summary, "with --track-record: the table by rating band instead")->needs(track_flag);
    auto* format_option = app.add_option("--format", format,
                                         "with --all or --track-record: csv (default) or json lines")
                              ->check(CLI::IsMember({"csv", "json"}));
    int jobs = 0;
    app.add_option("--jobs", jobs,
                   "with --all or --track-record: jobs that rate at once (default: one per processor)")
        ->envname("TW_JOBS")
        ->check(CLI::Range(1, tw::MAX_JOBS));
    ticker_option->excludes(all_flag)->excludes(track_flag);
    all_flag->excludes(track_flag);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end with 0; a bad command line with 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (!all && !track && ticker.empty()) {
        std::fprintf(stderr, "twdump: give a TICKER, or --all or --track-record for the whole list\n");
        return 2;
    }
    if (format_option->count() > 0 && !all && !track) {
        std::fprintf(stderr, "twdump: --format goes with --all or --track-record\n");
        return 2;
    }

    if (jobs > 0) tw::set_rating_jobs(jobs);

    std::error_code ec;
    if (!std::filesystem::is_directory(home, ec)) {
        std::fprintf(stderr, "twdump: %s is not a folder\n", home.c_str());
        return 1;
    }
    tw::dos_set_drive('C', std::filesystem::absolute(home).string());

    tw::DayNumber market = 0;
    if (!tw::parse_market_date(market_text, market)) {
        std::fprintf(stderr, "twdump: the market date must be MM/DD/YYYY: %s\n", market_text.c_str());
        return 1;
    }
    tw::TrackRecordRange range = tw::default_track_record_range(market);
    for (auto [text, day, what] :
         {std::tuple{&from_text, &range.from, "--from"}, std::tuple{&to_text, &range.to, "--to"}}) {
        if (!text->empty() && !tw::parse_market_date(*text, *day)) {
            std::fprintf(stderr, "twdump: %s must be MM/DD/YYYY: %s\n", what, text->c_str());
            return 1;
        }
    }
    if (track && (range.from > range.to || range.to > market)) {
        std::fprintf(stderr,
                     "twdump: the track record's dates must run from --from to --to, at most the market date\n");
        return 1;
    }
    if (!all && !track && !tw::is_valid_ticker(ticker)) {
        std::fprintf(stderr, "twdump: a ticker is 1 to 8 letters and digits with at most one \"-\": %s\n",
                     ticker.c_str());
        return 1;
    }

    tw::SystemParameters params;
    if (tw::read_system_parameters(params) == 0 && params.marker == tw::SYSPARMS_VALID_MARKER) {
        tw::apply_system_parameters(params);
    } else if (data.empty()) {
        std::fprintf(stderr, "twdump: no valid SYSPARMS.IDX in %s; give the price folder with --data\n",
                     home.c_str());
        return 1;
    }
    if (!data.empty()) {
        if (!std::filesystem::is_directory(data, ec)) {
            std::fprintf(stderr, "twdump: %s is not a folder\n", data.c_str());
            return 1;
        }
        // The price folder becomes a drive of its own, so its name never has to be a DOS
        // path.
        tw::dos_set_drive('D', std::filesystem::absolute(data).string());
        tw::system_settings.data_path = "D:\\";
    }

    const tw::DumpFormat dump_format = format == "json" ? tw::DumpFormat::json : tw::DumpFormat::csv;
    if (track) {
        std::vector<tw::TrackRecordRow> rows;
        if (tw::compute_track_record(tw::system_settings.data_path, range, market, rows) !=
            tw::TrackRecordResult::done) {
            std::fprintf(stderr, "twdump: the security list of the data path %s cannot be opened\n",
                         tw::system_settings.data_path.c_str());
            return 1;
        }
        if (summary) tw::write_track_summary(stdout, tw::summarise_track_record(rows), dump_format);
        else tw::write_track_rows(stdout, rows, dump_format);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (all) {
        std::vector<tw::ListResult> results;
        if (!tw::rate_security_list(market, results)) {
            std::fprintf(stderr, "twdump: the security list of the data path %s cannot be opened\n",
                         tw::system_settings.data_path.c_str());
            return 1;
        }
        tw::write_list_results(stdout, results, dump_format);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    tw::History history{};
    int result = tw::write_twdump(stdout, history, ticker, market);
    if (result != tw::LOAD_OK) {
        std::fprintf(stderr, "twdump: load result %d: %s\n", result,
                     tw::load_result_text(static_cast<int16_t>(result)));
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
