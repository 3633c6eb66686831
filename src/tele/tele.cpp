// The communications program: command text, the items over the inbox, the restart.
#include "tele/tele.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <set>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/worker_pool.h"
#include "portfolio/every_account.h"
#include "storage/block_file.h"
#include "storage/calendar.h"
#include "storage/comm_log.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/printable_text.h"
#include "storage/records.h"
#include "storage/system_parameters.h"
#include "tele/data_service_screen.h"
#include "tele/portfolio_item.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

const char* const ITEM_TITLES[7] = {"Data Base",     "Portfolio",       "Complete Run",  "Timed Run",
                                    "Reload Update", "Single Security", "Other Services"};

bool is_digits(const std::string& t, bool allow_minus = false) {
    if (t.empty()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '-' && allow_minus && i == 0 && t.size() > 1) continue;
        if (t[i] < '0' || t[i] > '9') return false;
    }
    return t.size() <= 6;
}

// A data path that names a folder on its own drive: an optional "X:", then names of
// letters, digits, "_", "-" and "." between backslashes, none of them "." or "..", and a
// final backslash. Anything else could reach outside the home.
bool safe_data_path(const std::string& path) {
    if (path.empty() || path.size() > 64 || path.back() != '\\') return false;
    size_t i = 0;
    if (path.size() >= 2 && path[1] == ':') {
        const char d = path[0];
        if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'))) return false;
        i = 2;
    }
    std::string name;
    for (; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '\\') {
            if (name == "." || name == "..") return false;
            name.clear();
            continue;
        }
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
        name += c;
    }
    return true;
}

// An inbox entry name that is safe to put after "C:\INBOX\": no separators, no "..".
bool safe_file_name(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    if (name.find("..") != std::string::npos) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

void log_line(const std::string& text) { append_comm_log(text); }

// Why an item passes over a ticker of the inbox, for the log line of such a file.
const char* passed_over_reason(int item) {
    switch (item) {
        case 1: return "held in a portfolio";
        case 5: return "the security asked for";
        default: return "in the security list";
    }
}

// The new price files a run puts in place together at most (files, bytes of their images).
constexpr size_t IMPORT_BATCH_FILES = 1024;
constexpr size_t IMPORT_BATCH_BYTES = 32u << 20;

// Moves an imported file into the DONE folder; a name already there gets a number. The
// file is named as the inbox spells it (`host_name`), so the move finds it at once. The
// folder is looked for once a run (`folder_made`), and again when a move fails.
bool move_to_done(const std::string& name, const std::string& host_name, bool& folder_made) {
    if (!folder_made && !dos_directory_exists(TELE_DONE)) dos_make_directory(TELE_DONE);
    folder_made = true;
    const std::string from = std::string(TELE_INBOX) + (host_name.empty() ? name : host_name);
    std::string to = std::string(TELE_DONE) + name;
    const size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot);
    // The rename never replaces a file: a name already taken is seen when it fails.
    bool remade = false;
    for (int n = 1; n <= 1000;) {
        if (dos_rename_new(from, to) == 0) return true;
        if (dos_file_exists(to)) {
            to = std::string(TELE_DONE) + stem + "-" + std::to_string(n++) + ext;
            continue;
        }
        // The folder taken away during the run is made again, once.
        if (remade || dos_directory_exists(TELE_DONE) || dos_make_directory(TELE_DONE) != 0) return false;
        remade = true;
    }
    return false;
}

// The DONE folder takes imported files only when it is a folder of the home: as a
// symbolic link it would move them out of it. Logs the refusal; false then.
bool done_folder_usable(ImportCounts& counts) {
    if (!dos_is_link(TELE_DONE)) return true;
    ++counts.problems;
    log_line("INBOX\\DONE is a symbolic link: imported files stay in the inbox");
    return false;
}

struct InboxFile {
    std::string name;
    std::string host_name;  // as the host folder spells it
    long size = 0;
};

std::vector<InboxFile> inbox_files() {
    std::vector<InboxFile> files;
    DosFindEntry entry;
    if (dos_find_first(std::string(TELE_INBOX) + "*.*", entry) != 0) return files;
    do {
        if (!entry.is_directory) files.push_back({entry.name, entry.host_name, entry.size});
    } while (dos_find_next(entry) == 0);
    return files;
}

// --- the screen ------------------------------------------------------------------------

int g_row = 4;

void screen_start(int item, bool downloads = false) {
    const ColourScheme& s = colour_scheme;
    clear_screen(s.screen.fg, s.screen.bg);
    draw_box(1, 23, 0, 79, 3, s.screen_box_border.fg, s.screen_box_border.bg, s.screen_box_title_fg,
             " Telephone Update ");
    char title[64];
    std::snprintf(title, sizeof title, "%s from the %s", item >= 0 && item <= 6 ? ITEM_TITLES[item] : "",
                  downloads ? "data service and the inbox" : "inbox");
    write_at(2, 3, s.field_display.fg, s.field_display.bg, title);
    g_row = 4;
}

void screen_line(const std::string& text) {
    const ColourScheme& s = colour_scheme;
    if (g_row > 21) {
        clear_window(1, s.screen.fg, s.screen.bg, 4, 2, 21, 77, 0);
        g_row = 21;
    }
    // The row may still hold a question and its answer: blanked before the line goes on.
    clear_window(0, s.screen.fg, s.screen.bg, g_row, 2, g_row, 77, 0);
    write_at(g_row++, 3, s.screen.fg, s.screen.bg, printable_text(text, 74).c_str());
}

void prompt(const char* text) {
    const ColourScheme& s = colour_scheme;
    blank_cells(PROMPT_ROW, 0, 80);
    write_at(PROMPT_ROW, 0, s.field_edit.fg, s.field_edit.bg, text);
}

int wait_key() {
    int code = 0;
    return read_key(code) ? -code : code;
}

// Asks for a text in a field of the screen; false after Esc.
bool ask_text(int row, const char* label, int width, char type, const char* prompt_text, std::string& out,
              const char* start = "") {
    const ColourScheme& s = colour_scheme;
    write_at(row, 3, s.screen.fg, s.screen.bg, label);
    FieldSpec f;
    f.row = static_cast<int16_t>(row);
    f.column = static_cast<int16_t>(3 + std::strlen(label) + 1);
    f.width = static_cast<uint16_t>(width + 1);
    f.type = type;
    f.prompt = prompt_text;
    allocate_fields(&f, 1);
    std::snprintf(f.initial, f.width, "%s", start);
    int key = 0;
    const int extended = edit_field(f, key);
    out = f.result;
    release_fields(&f, 1);
    return !(!extended && key == KEY_ESC);
}

// Reads "HH:MM" or "HH:MM:SS"; seconds of the day, -1 when it is not a time.
long time_of_day(const std::string& text) {
    int h = -1, m = -1, s = 0;
    char tail = 0;
    const int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail);
    if (n < 2 || n > 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return h * 3600L + m * 60L + s;
}

long now_seconds() {
    const ClockTime t = clock_time_of_day();
    return t.hour * 3600L + t.minute * 60L + t.second;
}

// The countdown of a Timed Run: false when Esc cancelled it.
bool wait_until(long target) {
    const ColourScheme& s = colour_scheme;
    prompt("Waiting for the start time; press ESCape to cancel.");
    for (;;) {
        long left = target - now_seconds();
        if (left < 0) left += 86400;
        if (left == 0 || left >= 86400) break;
        char text[48];
        std::snprintf(text, sizeof text, "Starting in %02ld:%02ld:%02ld", left / 3600, left / 60 % 60, left % 60);
        write_at(6, 3, s.field_display.fg, s.field_display.bg, text);
        if (key_waiting()) {
            if (wait_key() == KEY_ESC) return false;
        }
        clock_wait_ticks(18);
        if (target - now_seconds() == 0) break;
    }
    blank_cells(6, 3, 40);
    return true;
}

void show_summary(const TeleResult& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%d file%s read, %d moved to INBOX\\DONE, %ld day%s stored", r.counts.files,
                  r.counts.files == 1 ? "" : "s", r.counts.files_moved, r.counts.days_stored,
                  r.counts.days_stored == 1 ? "" : "s");
    screen_line(text);
    std::snprintf(text, sizeof text, "%d securit%s added, %d problem%s logged in COMM.ER",
                  r.counts.securities_added, r.counts.securities_added == 1 ? "y" : "ies", r.counts.problems,
                  r.counts.problems == 1 ? "" : "s");
    screen_line(text);
}

// A line of the run: into "COMM.ER" and onto the screen.
void log_and_show(const std::string& line) {
    log_line(line);
    screen_line(line);
}

// Holds the summary on the screen for about three seconds before the hand-back, so the
// user can read what came in; a key pressed meanwhile ends the wait and is used up. Keys
// typed ahead before the wait (or a key script) belong to the main program: no wait then.
void linger_on_summary() {
    if (key_waiting()) return;
    prompt("Returning to the main program; press any key to return now.");
    for (int tick = 0; tick < 55; ++tick) {
        if (key_waiting()) {
            wait_key();
            break;
        }
        clock_wait_ticks(1);
    }
    blank_cells(PROMPT_ROW, 0, 80);
}

// The progress row of a long import: the file count and, once a few seconds have passed,
// an estimate of the time left from the pace so far. Shown only for runs of more than
// PROGRESS_MIN_FILES files, and at most a few times a second; the final count stays in
// view with the summary.
constexpr long PROGRESS_MIN_FILES = 50;
constexpr int PROGRESS_ROW = 22;

class ImportProgress {
public:
    explicit ImportProgress(long total) : total_(total), start_(clock_ticks()) {}
    void show_next() {
        ++done_;
        if (total_ <= PROGRESS_MIN_FILES) return;
        const uint32_t now = clock_ticks();
        if (done_ > 1 && done_ < total_ && now - shown_ < 4) return;
        shown_ = now;
        char text[80];
        int n = std::snprintf(text, sizeof text, "File %ld of %ld", done_, total_);
        // Ticks run at 18.2 a second and go back to 0 at midnight.
        const double seconds = static_cast<double>(now - start_) / 18.2;
        if (seconds >= 2.0 && seconds < 86400.0 && done_ > 1) {
            const long left = static_cast<long>(seconds / static_cast<double>(done_ - 1) *
                                                static_cast<double>(total_ - done_ + 1));
            std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ", about %ld:%02ld left", left / 60,
                          left % 60);
        }
        const ColourScheme& s = colour_scheme;
        blank_cells(PROGRESS_ROW, 2, 76);
        write_at(PROGRESS_ROW, 3, s.field_display.fg, s.field_display.bg, text);
    }

private:
    long total_ = 0;
    long done_ = 0;
    uint32_t start_ = 0;
    uint32_t shown_ = 0;
};

// The downloads of an item, with their progress on the screen: the count, the bytes, the
// ticker at work; Esc stops them after the ones under way. False when Esc stopped them.
bool fetch_before_import(const TeleCommand& command, const DataService& service,
                         const std::vector<std::string>& tickers) {
    if (service.url_template.empty()) return true;
    const ColourScheme& s = colour_scheme;
    DownloadRun run;
    run.data_path = command.data_path;
    run.market_date = portfolio_update_day();
    run.key = data_service_key(command.credentials);
    run.log = log_and_show;
    uint32_t shown = 0;
    bool first = true;
    run.progress = [&](const DownloadProgress& p) {
        const uint32_t now = clock_ticks();
        if (first || now - shown >= 3) {
            first = false;
            shown = now;
            char text[80];
            std::snprintf(text, sizeof text, "Downloading %d of %d, %lld bytes, %s", p.done, p.total, p.bytes,
                          p.ticker.c_str());
            blank_cells(PROGRESS_ROW, 2, 76);
            write_at(PROGRESS_ROW, 3, s.field_display.fg, s.field_display.bg, text);
        }
        BiosKey key;
        if (bios_peek_key(key) && key.character == KEY_ESC) {
            bios_read_key();
            return false;
        }
        return true;
    };
    prompt("Downloading from the data service; press ESCape to stop after the current ones.");
    const DownloadCounts c = download_missing_days(service, tickers, run);
    blank_cells(PROMPT_ROW, 0, 80);
    blank_cells(PROGRESS_ROW, 2, 76);
    char text[96];
    std::snprintf(text, sizeof text, "Data service: %d of %d downloaded, %lld bytes, %d up to date%s",
                  c.downloaded, c.fetched, c.bytes, c.up_to_date, c.stopped ? ", stopped by ESCape" : "");
    screen_line(text);
    if (c.stopped)
        log_line("Data service: downloads stopped by ESCape, " + std::to_string(c.downloaded) + " of " +
                 std::to_string(c.fetched) + " downloaded");
    return !c.stopped;
}

// Item 6: the inbox listing and the export.
void other_services(const TeleCommand& command, const DataService& service) {
    const ColourScheme& s = colour_scheme;
    for (;;) {
        screen_start(6);
        write_at(4, 3, s.screen.fg, s.screen.bg, "L  List the inbox");
        write_at(5, 3, s.screen.fg, s.screen.bg, "E  Export a security into the inbox");
        write_at(6, 3, s.screen.fg, s.screen.bg, "D  Data service (the address the update downloads from)");
        write_at(7, 3, s.screen.fg, s.screen.bg, "Esc  Back to the main program");
        prompt("Press L, E, D or ESCape.");
        const int key = wait_key();
        if (key == KEY_ESC) return;
        if (key == 'D' || key == 'd') {
            edit_data_service(service);
            continue;
        }
        if (key == 'L' || key == 'l') {
            screen_start(6);
            screen_line("file                 ticker    first     last        rows");
            for (const InboxFile& f : inbox_files()) {
                char line[96];
                if (!safe_file_name(f.name)) {
                    std::snprintf(line, sizeof line, "%-20.20s name not usable",
                                  printable_text(f.name, 20).c_str());
                    screen_line(line);
                    continue;
                }
                std::string bytes;
                const int h = dos_open(std::string(TELE_INBOX) + f.name, DosAccess::read);
                if (h >= 0) {
                    read_to_end(h, bytes, 64u << 20);  // a larger file is listed from its start
                    dos_close(h);
                }
                CsvContents contents;
                if (read_price_csv(bytes, ticker_from_file_name(f.name), contents) != 0 ||
                    contents.series.empty()) {
                    std::snprintf(line, sizeof line, "%-20.20s no price rows", f.name.c_str());
                    screen_line(line);
                    continue;
                }
                for (const CsvSeries& series : contents.series) {
                    DayNumber first = 32767, last = -32768;
                    for (const CsvDay& d : series.days) {
                        first = std::min(first, d.day);
                        last = std::max(last, d.day);
                    }
                    std::string first_text = format_date_text(first);
                    std::snprintf(line, sizeof line, "%-20.20s %-9.9s %-9s %-9s %6zu", f.name.c_str(),
                                  printable_text(series.ticker, 9).c_str(), first_text.c_str(),
                                  format_date_text(last), series.days.size());
                    screen_line(line);
                }
            }
            prompt("Press any key.");
            wait_key();
        } else if (key == 'E' || key == 'e') {
            std::string ticker;
            if (!ask_text(8, "Ticker symbol:", 8, FIELD_TICKER, "Enter the symbol to export, or ESCape.",
                          ticker)) {
                continue;
            }
            std::string csv;
            const int rows = export_price_csv(command.data_path, ticker, csv);
            if (rows < 0) {
                prompt("No price file for that symbol. Press any key.");
                log_line(printable_text(ticker, 8) + ": export failed, no price file");
            } else {
                if (!dos_directory_exists(TELE_INBOX)) dos_make_directory(TELE_INBOX);
                const std::string name = std::string(TELE_INBOX) + ticker + ".CSV";
                if (dos_file_exists(name)) {
                    // The inbox file may hold days not yet imported: never replaced.
                    prompt("That file is already in the inbox; nothing exported. Press any key.");
                    log_line(ticker + ": export not made, " + ticker + ".CSV is already in the inbox");
                    wait_key();
                    continue;
                }
                const int h = dos_create(name);
                const bool ok = h >= 0 && dos_write(h, csv.data(), static_cast<long>(csv.size())) ==
                                              static_cast<long>(csv.size());
                if (h >= 0) dos_close(h);
                const std::string said = ticker + ": " + count_of(rows, "day", "days") + " exported to INBOX\\" +
                                         ticker + ".CSV. Press any key.";
                prompt(ok ? said.c_str() : "The export could not be written. Press any key.");
                if (!ok) log_line(ticker + ": export could not be written");
            }
            wait_key();
        } else {
            beep();
        }
    }
}

}  // namespace

int parse_tele_command(const std::string& text, TeleCommand& c, std::string* problem) {
    auto fail = [&](const char* why) {
        if (problem) *problem = why;
        return -1;
    };
    const size_t quote = text.find('"');
    if (quote == std::string::npos || text.size() < 2 || text.back() != '"' || quote == text.size() - 1) {
        return fail("no quoted credentials");
    }
    c.credentials = text.substr(quote + 1, text.size() - quote - 2);
    if (c.credentials.find('"') != std::string::npos) return fail("a quote inside the credentials");
    std::string head = text.substr(0, quote);
    if (head.empty() || head.back() != ' ') return fail("no space before the credentials");
    head.pop_back();
    // Front: DS, item, mode, letter; back: port, baud, path; the phone number in between
    // (it may be empty or hold spaces).
    std::vector<std::string> front;
    size_t pos = 0;
    for (int k = 0; k < 4; ++k) {
        const size_t sp = head.find(' ', pos);
        if (sp == std::string::npos) return fail("too few items");
        front.push_back(head.substr(pos, sp - pos));
        pos = sp + 1;
    }
    std::string rest = head.substr(pos);
    std::vector<std::string> back;
    for (int k = 0; k < 3; ++k) {
        const size_t sp = rest.rfind(' ');
        if (sp == std::string::npos) return fail("too few items");
        back.push_back(rest.substr(sp + 1));
        rest.resize(sp);
    }
    if (front[0] != "DS") return fail("not a data-service command");
    if (!is_digits(front[1]) || !is_digits(front[2]) || front[3].size() != 1)
        return fail("bad item, mode or network");
    c.item = std::stoi(front[1]);
    c.video_mode = std::stoi(front[2]);
    c.network = front[3][0];
    if (c.item < 0 || c.item > 6) return fail("no such item");
    if (c.network < 'A' || c.network > 'Z') return fail("bad network letter");
    c.phone = rest;
    if (!is_digits(back[2], true) || !is_digits(back[1])) return fail("bad port or baud rate");
    c.port = std::stoi(back[2]);
    c.baud = std::stoi(back[1]);
    c.data_path = back[0];
    if (!safe_data_path(c.data_path)) return fail("data path not usable");
    return 0;
}

void take_tele_credentials(TeleCommand& command) {
    const std::string given = dos_take_exec_environment(HANDOVER_CREDENTIALS_VARIABLE);
    if (command.credentials == HANDOVER_CREDENTIALS_PLACEHOLDER) command.credentials = given;
}

std::set<std::string> security_list_tickers(const std::string& data_path) {
    std::set<std::string> tickers;
    char key[128];
    SecurityRecord record;
    std::snprintf(key, sizeof key, "%s", security_list_base_name(data_path).c_str());
    if (!dos_file_exists(std::string(key) + ".IDX")) return tickers;
    if (security_list_command('O', key, sizeof key, record) < 0) return tickers;
    key[0] = '\0';
    for (int r = security_list_command('F', key, sizeof key, record); r > 0;
         r = security_list_command('N', key, sizeof key, record)) {
        tickers.insert(record.ticker);
        if (tickers.size() > 100000) break;
    }
    security_list_command('C', key, sizeof key, record);
    return tickers;
}

std::set<std::string> portfolio_tickers(const std::string& data_path, bool* files_found) {
    return held_tickers(data_path, files_found);
}

TeleResult import_inbox(const TeleCommand& command, const std::set<std::string>* tickers, bool add_new,
                        bool overwrite) {
    TeleResult result;
    ImportOptions options;
    options.data_path = command.data_path;
    options.add_new = add_new;
    options.overwrite = overwrite;
    options.only = tickers;
    options.only_reason = passed_over_reason(command.item);
    options.latest_day = today_day_number();
    options.log = log_and_show;
    if (!dos_directory_exists(command.data_path)) dos_make_directory(command.data_path);
    if (!dos_directory_exists(command.data_path)) {
        // The folder is made one level deep only: a missing parent is the user's to make,
        // and without the folder no list can be opened, so nothing is read or moved.
        ++result.counts.problems;
        log_and_show("Data folder " + printable_text(command.data_path, 24) + " cannot be made: nothing imported");
        return result;
    }
    const bool move_imported = done_folder_usable(result.counts);
    // One list open for the whole run, one look at the inbox.
    ImportSecurityList list(command.data_path);
    options.security_list = &list;
    const std::vector<InboxFile> files = inbox_files();
    ImportProgress progress(static_cast<long>(files.size()));
    bool done_folder_made = false;

    // Each file is read and checked on a worker; here, in inbox order, the new price files
    // of consecutive files are planned into one batch, the batch is put in place, and then
    // each of its files is imported as on its own (its lines, its list records, its move),
    // taking its price files from the batch. So the log, the list and the screen come out
    // as from a run of one file after the other, whatever the number of jobs.
    const std::string inbox_host = dos_host_path(TELE_INBOX);
    const HolidayTable holidays = holiday_table;
    std::deque<std::unique_ptr<ReadyCsvFile>> ready;  // files [base, base + ready.size())
    // The task of a group of files, held by the group's first file (-1: none): the files
    // go to the workers a few at a time, so a hand-over costs little beside their work.
    std::deque<long> tasks;
    size_t base = 0, submitted = 0;
    std::vector<DosMove> moves;  // the renames a worker makes (see start_moves)
    // Declared after what its tasks write into: its end waits for the running ones.
    WorkerPool pool(rating_jobs());
    constexpr size_t GROUP = 4;
    const size_t ahead = static_cast<size_t>(pool.workers()) * GROUP * 4;
    auto submit_up_to = [&](size_t end) {
        end = std::min(end, files.size());
        while (submitted < end) {
            struct Job {
                ReadyCsvFile* out;
                std::string host, name;
            };
            std::vector<Job> group;
            const size_t first = submitted;
            for (; submitted < files.size() && submitted < first + GROUP; ++submitted) {
                ready.push_back(std::make_unique<ReadyCsvFile>());
                tasks.push_back(-1);
                const InboxFile& f = files[submitted];
                if (safe_file_name(f.name) && !inbox_host.empty())
                    group.push_back({ready.back().get(), inbox_host + "/" + f.host_name, f.name});
            }
            if (!group.empty())
                tasks[first - base] = pool.submit([group = std::move(group), &options, &holidays](int) {
                    for (const Job& j : group) make_csv_file_ready(j.host, j.name, options, holidays, *j.out);
                });
        }
    };
    auto ready_of = [&](size_t i) { return ready[i - base].get(); };
    auto release_below = [&](size_t end) {
        while (base < end) {
            ready.pop_front();
            tasks.pop_front();
            ++base;
        }
    };

    std::vector<size_t> to_move;  // imported files of the batch that go to DONE
    // The import of file `i` as a run of one file after the other does it.
    auto import_one = [&](size_t i, ReadyCsvFile* r, const std::vector<NewPriceFile>* placed) {
        const InboxFile& f = files[i];
        progress.show_next();
        if (!safe_file_name(f.name)) {
            ++result.counts.problems;
            log_line("INBOX: \"" + printable_text(f.name, 24) + "\" name not usable, left alone");
            return;
        }
        screen_line("Reading " + f.name);
        const int passed_over = result.counts.series_passed_over;
        const int imported = import_csv_file(std::string(TELE_INBOX) + f.name, f.name, options, result.counts, r,
                                             placed);
        if (imported > 0 && result.counts.series_passed_over > passed_over) {
            // The file also holds tickers this item did not take: it stays in the inbox
            // for a later run (the days taken now are skipped then as already stored).
            options.log(printable_text(f.name, 24) + ": holds tickers this item does not take, kept in the inbox");
        } else if (imported > 0 && move_imported) {
            if (placed) {
                to_move.push_back(i);  // with the batch's other files, once all are imported
            } else if (move_to_done(f.name, f.host_name, done_folder_made)) {
                ++result.counts.files_moved;
            } else {
                ++result.counts.problems;
                log_line(printable_text(f.name, 24) + ": imported, but could not be moved to DONE");
            }
        }
    };

    // The moves of a batch's files to DONE, once they are all imported: with several jobs
    // the renames run on a worker while the next batch is made (they touch other folders
    // than the batch's), and what they did is counted and said before the next file's
    // lines, as a run of one job does at the same place.
    struct Moving {
        size_t file;
        DosMove move;
        bool moved = false;
    };
    std::vector<Moving> moving;
    long move_task = -1;
    auto start_moves = [&] {
        if (to_move.empty()) return;
        if (!done_folder_made && !dos_directory_exists(TELE_DONE)) dos_make_directory(TELE_DONE);
        done_folder_made = true;
        std::vector<std::string> claimed;
        for (size_t i : to_move) {
            const InboxFile& f = files[i];
            Moving m{i, {}, false};
            if (pool.workers() == 1) {
                m.moved = move_to_done(f.name, f.host_name, done_folder_made);
            } else {
                m.move.from = std::string(TELE_INBOX) + f.host_name;
                m.move.to = std::string(TELE_DONE) + f.name;
                const size_t dot = f.name.rfind('.');
                const std::string stem = f.name.substr(0, dot),
                                  ext = dot == std::string::npos ? "" : f.name.substr(dot);
                // A name already there gets a number, as move_to_done gives it.
                bool ready = dos_ready_move(m.move, claimed);
                for (int n = 1; !ready && n <= 1000; ++n) {
                    m.move.to = std::string(TELE_DONE) + stem + "-" + std::to_string(n) + ext;
                    ready = dos_ready_move(m.move, claimed);
                }
                if (!ready) m.move.host_from.clear();  // left to move_to_done
            }
            moving.push_back(std::move(m));
        }
        to_move.clear();
        if (pool.workers() == 1) return;
        moves.clear();
        for (const Moving& m : moving) moves.push_back(m.move);
        move_task = pool.submit([&moves](int) { dos_run_moves(moves); });
    };
    auto finish_moves = [&] {
        if (move_task >= 0) {
            pool.wait(move_task);
            move_task = -1;
            dos_moves_done(moves);
            for (size_t k = 0; k < moving.size(); ++k) {
                const InboxFile& f = files[moving[k].file];
                // A rename the worker could not make is made here the DOS way.
                moving[k].moved = moves[k].moved || move_to_done(f.name, f.host_name, done_folder_made);
            }
        }
        for (const Moving& m : moving) {
            if (m.moved) {
                ++result.counts.files_moved;
            } else {
                ++result.counts.problems;
                log_line(printable_text(files[m.file].name, 24) + ": imported, but could not be moved to DONE");
            }
        }
        moving.clear();
    };

    std::vector<size_t> pending;  // files whose new price files are in `batch`
    std::vector<NewPriceFile> batch;
    std::set<std::string> batch_paths;
    size_t batch_bytes = 0;
    auto put_batch_in_place = [&] {
        if (!batch.empty()) place_new_price_files(command.data_path, batch);
        finish_moves();
        for (size_t i : pending) import_one(i, ready_of(i), &batch);
        start_moves();
        if (!pending.empty()) release_below(pending.back() + 1);
        pending.clear();
        batch.clear();
        batch_paths.clear();
        batch_bytes = 0;
    };
    for (size_t next = 0; next < files.size(); ++next) {
        submit_up_to(next + ahead);
        if (tasks[next - base] >= 0) pool.wait(tasks[next - base]);
        ReadyCsvFile* r = ready_of(next);
        const size_t before = batch.size();
        if (safe_file_name(files[next].name) &&
            plan_new_price_files(*r, options, result.counts, batch, batch_paths)) {
            for (size_t k = before; k < batch.size(); ++k) batch_bytes += batch[k].image.size();
            pending.push_back(next);
            if (batch.size() >= IMPORT_BATCH_FILES || batch_bytes >= IMPORT_BATCH_BYTES) put_batch_in_place();
        } else {
            put_batch_in_place();
            finish_moves();
            import_one(next, r, nullptr);
            release_below(next + 1);
        }
    }
    put_batch_in_place();
    finish_moves();
    list.close();
    result.completed = true;
    return result;
}

namespace {

// import_portfolio with the tickers the portfolio files hold already read.
TeleResult import_held(const TeleCommand& command, const std::set<std::string>& held, bool files_found) {
    if (!files_found) {
        TeleResult result;
        ++result.counts.problems;
        const std::string text = "Portfolio: no portfolio files in " + printable_text(command.data_path, 24) +
                                 ", nothing imported";
        log_line(text);
        screen_line(text);
        return result;
    }
    TeleResult result = import_inbox(command, &held, false, false);
    update_portfolios_after_import(command.data_path, log_and_show);
    return result;
}

}  // namespace

TeleResult import_portfolio(const TeleCommand& command) {
    bool files_found = false;
    const std::set<std::string> held = portfolio_tickers(command.data_path, &files_found);
    return import_held(command, held, files_found);
}

void log_tele_run_start(int item) {
    const ClockDate d = clock_today();
    const ClockTime t = clock_time_of_day();
    char text[96];
    std::snprintf(text, sizeof text, "--- %02d/%02d/%04d %02d:%02d:%02d %s ---", d.month % 100, d.day % 100,
                  d.year % 10000, t.hour % 100, t.minute % 100, t.second % 100,
                  item >= 0 && item <= 6 ? ITEM_TITLES[item] : "command text not usable");
    log_line(text);
}

TeleResult run_tele_item(const TeleCommand& command, const DataService& service) {
    TeleResult result;
    log_tele_run_start(command.item);
    screen_start(command.item, !service.url_template.empty() && command.item != 4 && command.item != 6);
    for (const std::string& line : service.problems) log_line(line);
    // Whatever the item, a price file that an earlier run made but could not list first
    // gets its entry, so the item's own choice of tickers already sees it.
    ImportCounts adopted;
    ImportOptions adopting;
    adopting.data_path = command.data_path;
    adopting.log = log_and_show;
    add_unlisted_price_files(adopting, adopted);
    std::set<std::string> chosen;
    bool fetched = true;  // false: the downloads were stopped
    switch (command.item) {
        case 0:
            fetched = fetch_before_import(command, service, active_security_tickers(command.data_path));
            chosen = security_list_tickers(command.data_path);
            result = import_inbox(command, &chosen, false, false);
            break;
        case 1: {
            // The portfolio files are read once, for the downloads and the import.
            bool files_found = false;
            const std::set<std::string> held = portfolio_tickers(command.data_path, &files_found);
            fetched = fetch_before_import(command, service, {held.begin(), held.end()});
            result = import_held(command, held, files_found);
            break;
        }
        case 2:
            fetched = fetch_before_import(command, service, active_security_tickers(command.data_path));
            result = import_inbox(command, nullptr, true, false);
            break;
        case 3: {
            std::string when;
            long target = -1;
            while (target < 0) {
                if (!ask_text(4, "Start at (HH:MM):", 5, FIELD_ANY, "Enter the time of day to start, or ESCape.",
                              when)) {
                    return result;
                }
                target = time_of_day(when);
                if (target >= 0) break;
                if (when.empty()) beep();  // nothing typed: only the reminder
                else refuse_value(printable_text(when, 8) + " is not a time of day (HH:MM, 00:00 to 23:59).");
            }
            if (!wait_until(target)) return result;
            g_row = 6;  // the start time stays in view above the run's lines
            fetched = fetch_before_import(command, service, active_security_tickers(command.data_path));
            result = import_inbox(command, nullptr, true, false);
            break;
        }
        case 4:
            chosen = security_list_tickers(command.data_path);
            result = import_inbox(command, &chosen, false, true);
            break;
        case 5: {
            std::string ticker;
            if (!ask_text(4, "Ticker symbol:", 8, FIELD_TICKER, "Enter the symbol to import, or ESCape.",
                          ticker) ||
                ticker.empty()) {
                return result;
            }
            chosen.insert(ticker);
            g_row = 6;  // the ticker asked for stays in view above the run's lines
            fetched = fetch_before_import(command, service, {ticker});
            result = import_inbox(command, &chosen, true, false);
            if (result.counts.days_stored == 0 && result.counts.problems == 0) {
                const std::string text = printable_text(ticker, 8) + ": no new days in the inbox";
                log_line(text);
                screen_line(text);
            }
            break;
        }
        case 6:
            other_services(command, service);
            result.completed = true;
            return result;
        default: return result;
    }
    result.counts.securities_added += adopted.securities_added;
    result.counts.problems += adopted.problems;
    if (!fetched) result.completed = false;
    show_summary(result);
    linger_on_summary();
    return result;
}

int restart_main_program(int item, int video_mode, bool completed) {
    dos_exec("trendwright", {"TELE", std::to_string(item), std::to_string(video_mode),
                             completed ? TELE_STATUS_COMPLETE : TELE_STATUS_CANCELLED});
    return dos_last_error();
}

}  // namespace tw
