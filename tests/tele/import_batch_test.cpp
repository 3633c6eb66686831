// The import of an inbox whose new price files go in place in a batch, stopped or failed
// at each change it makes: after the next start (and the next run's look for price files
// without an entry) the home is sound, every price file is whole, every listed security
// has its file and every file its entry, and no work file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/worker_pool.h"
#include "storage/security_list.h"
#include "support/fault_sweep.h"
#include "support/sound_home.h"
#include "support/temp_home.h"
#include "tele/tele.h"
#include "tui/colours.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

struct ImportBatch : ::testing::Test {
    testing::TempHome home;
    TeleCommand command;
    void SetUp() override {
        PlatformOptions options;
        options.backend = "headless";
        std::string error;
        ASSERT_EQ(platform_start(options, &error), 0) << error;
        clock_set_today({2024, 3, 20});
        clock_set_time({10, 0, 0, 0});
        reset_colours();
        set_rating_jobs(1);
        dos_make_directory("C:\\DATA");
        dos_make_directory("C:\\INBOX");
        command.item = 2;
        command.data_path = "C:\\DATA\\";
    }
    void TearDown() override {
        platform_stop();
        clock_use_host();
        set_rating_jobs(host_processor_count());
    }
    // The price files of the data folder by name.
    std::map<std::string, std::string> price_files() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(home.file("DATA")))
            if (e.path().extension() == ".DAT" && e.path().filename().string().rfind("SECL", 0) != 0)
                files[e.path().filename().string()] = home.read_file("DATA/" + e.path().filename().string());
        return files;
    }
};

TEST_F(ImportBatch, StoppedOrFailedAtAnyChangeTheHomeIsSoundAfterTheNextStart) {
    home.write_file("INBOX/aaa.csv", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n2024-03-12,3,2,2.5\n");
    home.write_file("INBOX/bbb.csv", "Date,High,Low,Close\n2024-03-12,2,1,1.5\n");
    home.write_file("INBOX/multi.csv",
                    "Symbol,Date,High,Low,Close\nCCC,2024-03-12,2,1,1.5\nDDD,2024-03-13,5,4,4.5\n");
    home.write_file("INBOX/eee.csv", "Date,High,Low,Close\n2024-03-14,9,8,8.5\n");
    const testing::FolderSnapshot before(home.path());
    std::map<std::string, std::string> whole;  // the files of the undisturbed run
    testing::Sweep sweep;
    sweep.reset = [&] {
        close_keyed_list();
        before.restore();
    };
    sweep.operation = [&] {
        const TeleResult r = import_inbox(command, nullptr, true, false);
        return r.completed && r.counts.securities_added == 5 && r.counts.problems == 0;
    };
    sweep.check = [&](const testing::SweepRun& run, bool) {
        testing::restart_and_check("C:\\DATA\\");
        ImportOptions next;
        next.data_path = command.data_path;
        ImportCounts counts;
        add_unlisted_price_files(next, counts);
        const std::map<std::string, std::string> files = price_files();
        if (run.undisturbed()) {
            whole = files;
            EXPECT_EQ(whole.size(), 5u);
        }
        for (const auto& [name, bytes] : files) {
            ASSERT_TRUE(whole.count(name)) << name;
            EXPECT_EQ(bytes, whole.at(name)) << name << " is not whole";
        }
        const auto listed = testing::pair_keys("C:\\DATA\\SECLIST", 128, 8);
        for (const auto& [ticker, record] : listed)
            EXPECT_TRUE(files.count(ticker + ".DAT")) << ticker << " is listed without its price file";
        for (const auto& [name, bytes] : files)
            EXPECT_TRUE(listed.count(name.substr(0, name.size() - 4))) << name << " has no entry";
        for (const auto& e : fs::directory_iterator(home.file("DATA")))
            EXPECT_NE(e.path().extension(), ".TMP") << e.path();
        // A file moved to DONE had its days stored.
        if (fs::is_directory(home.file("INBOX/DONE")))
            for (const auto& e : fs::directory_iterator(home.file("INBOX/DONE"))) {
                const std::string stem = e.path().stem().string();
                if (stem != "MULTI") {
                    EXPECT_TRUE(files.count(stem + ".DAT")) << stem << " moved without its price file";
                }
            }
    };
    const long changes = testing::sweep_every_change(
        sweep, {testing::SweepFault::stop, testing::SweepFault::fail_once, testing::SweepFault::fail_on});
    EXPECT_GT(changes, 15);
}

}  // namespace
}  // namespace tw
