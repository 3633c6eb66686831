// The security list as a keyed file against SQLite: storing 10,000 random tickers into an
// empty list (each Store on its own, its writes in the files when it returns), reading
// random keys, and walking the whole list in key order. SQLite keeps the same records in a
// table with a text primary key and a 128-byte blob, without syncing to the disk (as the
// keyed file does not): stored inside one transaction and one transaction per insert,
// looked up inside one read transaction, walked by an ordered scan.
// bench-libs: tw_storage tw_platform SQLite::SQLite3
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "storage/keyed_file.h"
#include "storage/records.h"

namespace {

constexpr int TICKERS = 10000;

// Distinct tickers of one to eight capitals and digits, in random order.
const std::vector<std::string>& tickers() {
    // The fixed seed gives the same tickers in each run, and both stores use this one list, so
    // index i means the same security throughout.
    static const std::vector<std::string> list = [] {
        std::mt19937 rng(1987);
        const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::set<std::string> seen;
        std::vector<std::string> out;
        while (static_cast<int>(out.size()) < TICKERS) {
            int len = 1 + static_cast<int>(rng() % 8);
            // The first character is drawn from the 26 letters alone, the later ones from all 36
            // characters.
            std::string t(1, chars[rng() % 26]);
            while (static_cast<int>(t.size()) < len) t += chars[rng() % 36];
            // Repeats are common among the short names: about one draw in eight has length 1, yet
            // just 26 such tickers exist. The set rejects them, while out keeps the order of
            // drawing, which the sorted set would lose.
            if (seen.insert(t).second) out.push_back(t);
        }
        return out;
    }();
    return list;
}

// A permutation of the ticker indexes, so a pass looks up each ticker once. The same seed gives
// the keyed file and SQLite the same order.
std::vector<int> random_order(int seed) {
    std::vector<int> order(TICKERS);
    for (int i = 0; i < TICKERS; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

// Holds the temporary directory behind drive C for one benchmark. Whatever has files open in it
// should be closed before this object is destroyed, as the destructor deletes the tree.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/twbench-keyed-XXXXXX";
        path = ::mkdtemp(pattern) ? pattern : "/tmp";
        tw::dos_set_drive('C', path);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Removes the entries but keeps the directory itself, so the drive mapping made in the
    // constructor still holds for the next round.
    void clear() {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path, ec)) std::filesystem::remove(e.path(), ec);
    }
};

// Both sides store this same record: the keyed file takes it as it is, SQLite as the bytes made
// from it in blobs(). snprintf cuts the ticker and the name to their fields and ends them with a
// NUL.
tw::SecurityRecord record_for(const std::string& t) {
    tw::SecurityRecord r;
    std::snprintf(r.ticker, sizeof r.ticker, "%s", t.c_str());
    std::snprintf(r.name, sizeof r.name, "%s Corporation", t.c_str());
    std::strcpy(r.type, "S");
    std::strcpy(r.market, "NY");
    std::strcpy(r.options, "N");
    std::strcpy(r.status, "A");
    std::strcpy(r.first_date, "01/02/87");
    return r;
}

// For 'O' the key argument carries the path of the list, and the record is just there to fill the
// parameter.
void open_list() {
    char base[] = "C:\\SECLIST";
    tw::SecurityRecord none;
    tw::security_list_command('O', base, sizeof base, none);
}

void close_list() {
    char key[9] = "";
    tw::SecurityRecord none;
    tw::security_list_command('C', key, sizeof key, none);
}

// Leaves the list open, so the caller can read at once and has to call close_list when done.
void fill_list() {
    open_list();
    for (const auto& t : tickers()) {
        char key[9];
        std::snprintf(key, sizeof key, "%s", t.c_str());
        tw::SecurityRecord r = record_for(t);
        tw::security_list_command('S', key, sizeof key, r);
    }
}

// Records are built ahead and the clearing is untimed, but opening and closing the list are timed,
// as they are for SQLite.
void BM_KeyedStore(benchmark::State& state) {
    Folder folder;
    std::vector<tw::SecurityRecord> records;
    for (const auto& t : tickers()) records.push_back(record_for(t));
    for (auto _ : state) {
        state.PauseTiming();
        folder.clear();
        state.ResumeTiming();
        open_list();
        for (int i = 0; i < TICKERS; ++i) {
            // Eight characters and the terminating NUL, the longest ticker that tickers() makes.
            char key[9];
            std::memcpy(key, records[static_cast<size_t>(i)].ticker, sizeof key);
            benchmark::DoNotOptimize(
                tw::security_list_command('S', key, sizeof key, records[static_cast<size_t>(i)]));
        }
        close_list();
    }
    state.SetItemsProcessed(state.iterations() * TICKERS);
}

// The list is filled and opened before the loop and stays open through all passes, so just the
// lookups and the formatting of their keys are timed.
void BM_KeyedGet(benchmark::State& state) {
    Folder folder;
    fill_list();
    std::vector<int> order = random_order(5);
    tw::SecurityRecord r;
    for (auto _ : state) {
        for (int i : order) {
            char key[9];
            std::snprintf(key, sizeof key, "%s", tickers()[static_cast<size_t>(i)].c_str());
            benchmark::DoNotOptimize(tw::security_list_command('G', key, sizeof key, r));
        }
    }
    close_list();
    state.SetItemsProcessed(state.iterations() * TICKERS);
}

void BM_KeyedWalk(benchmark::State& state) {
    Folder folder;
    fill_list();
    tw::SecurityRecord r;
    int count = 0;
    for (auto _ : state) {
        char key[9] = "";
        count = 0;
        // 'F' begins the walk and 'N' continues it with the same key buffer, until a call returns
        // 0. The count starts again in each pass, so the check after the loop concerns the last
        // one.
        for (int rc = tw::security_list_command('F', key, sizeof key, r); rc != 0;
             rc = tw::security_list_command('N', key, sizeof key, r))
            ++count;
    }
    close_list();
    if (count != TICKERS) state.SkipWithError("walk did not see every ticker");
    state.SetItemsProcessed(state.iterations() * TICKERS);
}

// ---- SQLite ---------------------------------------------------------------------------------

struct Db {
    sqlite3* db = nullptr;
    // Opening creates the database file when there is none. A text primary key in an ordinary
    // SQLite table is a separate index, so a lookup searches the index first and then the table
    // for the blob.
    explicit Db(const std::string& file) {
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS seclist (ticker TEXT PRIMARY KEY, rec BLOB)", nullptr,
                     nullptr, nullptr);
    }
    ~Db() { sqlite3_close(db); }
};

// One prepared statement serves all inserts, so the SQL is parsed once. Without the surrounding
// BEGIN and COMMIT, SQLite runs in autocommit mode and each step is a transaction of its own.
void sqlite_store_all(sqlite3* db, const std::vector<std::vector<unsigned char>>& blobs, bool one_transaction) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO seclist VALUES (?, ?)", -1, &st, nullptr);
    if (one_transaction) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < TICKERS; ++i) {
        const std::string& t = tickers()[static_cast<size_t>(i)];
        // SQLITE_STATIC tells SQLite not to copy the data, so the text and the blob must stay
        // unchanged until the statement has run. The ticker list lives as long as the program, and
        // the caller holds the blobs.
        sqlite3_bind_text(st, 1, t.c_str(), static_cast<int>(t.size()), SQLITE_STATIC);
        sqlite3_bind_blob(st, 2, blobs[static_cast<size_t>(i)].data(), 128, SQLITE_STATIC);
        sqlite3_step(st);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(st);
    }
    if (one_transaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
}

// Entry i belongs to ticker i, an order sqlite_store_all relies on. The size of 128 has to agree
// with what security_record_to_bytes writes and with the length bound there.
std::vector<std::vector<unsigned char>> blobs() {
    std::vector<std::vector<unsigned char>> out;
    for (const auto& t : tickers()) {
        std::vector<unsigned char> b(128);
        tw::security_record_to_bytes(record_for(t), b.data());
        out.push_back(b);
    }
    return out;
}

void BM_SqliteStore(benchmark::State& state) {
    Folder folder;
    bool one_transaction = state.range(0) != 0;
    auto data = blobs();
    for (auto _ : state) {
        state.PauseTiming();
        folder.clear();
        state.ResumeTiming();
        // Made inside the loop, so opening the file, creating the table and closing are timed. It
        // is destroyed at the end of each round, before the next clear deletes the file.
        Db db(folder.path + "/seclist.db");
        sqlite_store_all(db.db, data, one_transaction);
    }
    state.SetItemsProcessed(state.iterations() * TICKERS);
}

void BM_SqliteGet(benchmark::State& state) {
    Folder folder;
    // Declared after folder so that it is destroyed first: the database closes before its
    // directory is removed.
    Db db(folder.path + "/seclist.db");
    sqlite_store_all(db.db, blobs(), true);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.db, "SELECT rec FROM seclist WHERE ticker = ?", -1, &st, nullptr);
    std::vector<int> order = random_order(5);
    unsigned char out[128];
    for (auto _ : state) {
        // One transaction around the whole pass spares SQLite taking and releasing its read lock
        // for each lookup.
        sqlite3_exec(db.db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i : order) {
            const std::string& t = tickers()[static_cast<size_t>(i)];
            sqlite3_bind_text(st, 1, t.c_str(), static_cast<int>(t.size()), SQLITE_STATIC);
            // The column's pointer is valid only until the statement is stepped again or reset, so
            // the blob is copied out first.
            if (sqlite3_step(st) == SQLITE_ROW) std::memcpy(out, sqlite3_column_blob(st, 0), 128);
            benchmark::DoNotOptimize(out);
            sqlite3_reset(st);
        }
        sqlite3_exec(db.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Finalized before db goes out of scope, as sqlite3_close refuses to close a connection that
    // still has unfinalized statements.
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * TICKERS);
}

void BM_SqliteWalk(benchmark::State& state) {
    Folder folder;
    Db db(folder.path + "/seclist.db");
    sqlite_store_all(db.db, blobs(), true);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.db, "SELECT ticker, rec FROM seclist ORDER BY ticker", -1, &st, nullptr);
    unsigned char out[128];
    char key[9];
    for (auto _ : state) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Key and record are both copied out, so a step of this walk hands over the same data
            // as one of the keyed file.
            std::snprintf(key, sizeof key, "%s", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            std::memcpy(out, sqlite3_column_blob(st, 1), 128);
            benchmark::DoNotOptimize(out);
        }
        // Rewinds the finished query, so the next round starts again at the first ticker.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * TICKERS);
}

}  // namespace

BENCHMARK(BM_KeyedStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteStore)->Arg(1)->ArgName("one_transaction")->Unit(benchmark::kMillisecond);
// The argument 0 selects a transaction per insert. This case runs a fixed three rounds, where the
// others let the library choose the number.
BENCHMARK(BM_SqliteStore)->Arg(0)->ArgName("one_transaction")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeyedGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
