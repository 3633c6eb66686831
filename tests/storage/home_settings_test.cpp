/*
 * Checks that settings text is held as lines, so that changing one name keeps comments and
 * malformed lines, and that the settings file loads and saves in a temporary home with owner-only
 * access and a size limit.
 */
#include "storage/home_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/temp_home.h"

namespace tw {
namespace {

TEST(HomeSettingsText, ReadsNamesAndValuesAndKeepsOtherLines) {
    HomeSettings s = parse_home_settings(
        "# notation\r\nprices = decimal\n  data_url=https://x/{ticker}?a=b \n"
        "no equals sign\nprices=fractions\n= nameless\n");
    EXPECT_EQ(s.get("prices"), "fractions");  // the last value of a name counts
    // Only the first equals sign splits the line, so a=b stays in the value; the outer spaces are
    // trimmed.
    EXPECT_EQ(s.get("data_url"), "https://x/{ticker}?a=b");
    EXPECT_EQ(s.get("missing", "fallback"), "fallback");
    EXPECT_FALSE(s.has(""));
    EXPECT_FALSE(s.has("no equals sign"));

    // Of the two prices lines one remains, at the first one's place; data_timeout is new and goes
    // to the end.
    s.set("prices", "decimal");
    s.set("data_timeout", "30");
    EXPECT_EQ(home_settings_text(s),
              "# notation\nprices = decimal\n  data_url=https://x/{ticker}?a=b \nno equals sign\n= nameless\n"
              "data_timeout = 30\n");
}

TEST(HomeSettingsFile, MissingFileIsEmptyAndASaveReadsBackOwnerOnly) {
    testing::TempHome home;
    HomeSettings s;
    ASSERT_TRUE(load_home_settings(s));
    EXPECT_TRUE(s.lines.empty());

    s.set("prices", "decimal");
    ASSERT_TRUE(save_home_settings(s));
    EXPECT_EQ(home.read_file(HOME_SETTINGS_FILE), "prices = decimal\n");
    struct stat st {};
    ASSERT_EQ(stat((home.path() + "/" + HOME_SETTINGS_FILE).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    HomeSettings again;
    ASSERT_TRUE(load_home_settings(again));
    EXPECT_EQ(again.get("prices"), "decimal");
}

TEST(HomeSettingsFile, AnOversizedFileIsNotRead) {
    testing::TempHome home;
    // The settings line makes the file 17 bytes larger than the limit.
    home.write_file(HOME_SETTINGS_FILE, "prices = decimal\n" + std::string(HOME_SETTINGS_MAX_BYTES, '#'));
    HomeSettings s;
    // False tells this apart from a missing file, which loads as true with no lines.
    EXPECT_FALSE(load_home_settings(s));
    EXPECT_TRUE(s.lines.empty());
}

}  // namespace
}  // namespace tw
