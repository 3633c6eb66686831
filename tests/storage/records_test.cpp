/*
 * Stores security and account records through the one-letter list commands and checks that they
 * come back complete and lie at fixed offsets in 128-byte records. A list is opened with 'O',
 * which takes its base path in the key argument; 'S' and 'G' then store and get by key, 'F' and
 * 'N' walk the keys, and 'C' closes it. The commands carry no list handle, so each test closes its
 * list before the next one opens another. Separate checks cover overlong field text and the
 * account codes that are accepted.
 */
#include "storage/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/keyed_file.h"
#include "support/temp_home.h"

namespace tw {
namespace {

// strcpy checks no lengths, so ticker and name must fit their arrays together with the NUL.
SecurityRecord security(const char* ticker, const char* name) {
    SecurityRecord r;
    std::strcpy(r.ticker, ticker);
    std::strcpy(r.name, name);
    std::strcpy(r.type, "S");
    std::strcpy(r.market, "NY");
    std::strcpy(r.group, "DJ");
    std::strcpy(r.options, "Y");
    std::strcpy(r.status, "A");
    std::strcpy(r.first_date, "01/02/87");
    return r;
}

TEST(Records, SecurityRecordStoresEachFieldAtItsOffsetAndReadsBackComplete) {
    testing::TempHome home;
    std::string base = security_list_base_name("C:\\");
    EXPECT_EQ(base, "C:\\SECLIST");
    char key[9] = "";
    SecurityRecord none;
    // The length counts the NUL after the path. The record argument carries no data for opening or
    // closing, so an empty one will do.
    ASSERT_GE(security_list_command('O', base.data(), static_cast<int>(base.size()) + 1, none), 0);
    // 35 characters fill the name field completely. In the file the type code follows at offset 43
    // with no NUL between, so reading back has to add the end itself.
    std::string name35(35, 'N');
    SecurityRecord r = security("ABCDE", name35.c_str());
    std::strcpy(key, "ABCDE");
    ASSERT_EQ(security_list_command('S', key, sizeof key, r), 0);

    SecurityRecord back;
    ASSERT_EQ(security_list_command('G', key, sizeof key, back), 1);
    EXPECT_STREQ(back.ticker, "ABCDE");
    EXPECT_EQ(std::string(back.name), name35);
    EXPECT_STREQ(back.type, "S");
    EXPECT_STREQ(back.market, "NY");
    EXPECT_STREQ(back.group, "DJ");
    EXPECT_STREQ(back.options, "Y");
    EXPECT_STREQ(back.status, "A");
    EXPECT_STREQ(back.first_date, "01/02/87");

    std::string dat = home.read_file("SECLIST.DAT").substr(0, 128);
    EXPECT_EQ(dat.substr(0, 8), std::string("ABCDE\0\0\0", 8));
    EXPECT_EQ(dat.substr(8, 35), name35);
    // Type, market, group, options, status and first date take 1 + 2 + 2 + 1 + 1 + 8 = 15 bytes
    // without separators, so the zero filling starts at 58.
    EXPECT_EQ(dat.substr(43, 15), "SNYDJYA01/02/87");
    EXPECT_EQ(dat.substr(58), std::string(70, '\0'));

    unsigned char bytes[SECURITY_RECORD_LENGTH];
    // The conversion on its own must give the same 128 bytes that the store command put in the
    // file.
    security_record_to_bytes(back, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 128), dat);
    SecurityRecord again = security_record_from_bytes(bytes);
    EXPECT_EQ(std::string(again.name), name35);
    EXPECT_STREQ(again.first_date, "01/02/87");
    security_list_command('C', key, sizeof key, none);
}

// Keys compare as bytes: the dash (0x2d) comes before the capitals (from 0x41), and those before
// the small letters (from 0x61). So A-B precedes AA, and ibm and IBM are two separate records.
TEST(Records, SecurityListWalksInByteOrderCapitalsFirst) {
    testing::TempHome home;
    std::string base = security_list_base_name("C:\\");
    SecurityRecord r;
    ASSERT_GE(security_list_command('O', base.data(), static_cast<int>(base.size()) + 1, r), 0);
    for (const char* t : {"ibm", "IBM", "AA", "A-B", "Z9", "aa"}) {
        char key[9];
        std::strcpy(key, t);
        r = security(t, t);
        ASSERT_EQ(security_list_command('S', key, sizeof key, r), 0);
    }
    std::vector<std::string> order;
    char key[9] = "";
    // The walk ends when a command returns 0. Each call leaves the found key in key, and 'N' goes
    // on from there, so the loop must not change it.
    for (int rc = security_list_command('F', key, sizeof key, r); rc != 0;
         rc = security_list_command('N', key, sizeof key, r)) {
        order.push_back(key);
        EXPECT_STREQ(r.ticker, key);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A-B", "AA", "IBM", "Z9", "aa", "ibm"}));
    security_list_command('C', key, sizeof key, r);
}

TEST(Records, AccountRecordRoundTripsThroughTheAccountList) {
    testing::TempHome home;
    std::string base = account_list_base_name("C:\\");
    EXPECT_EQ(base, "C:\\ACCLIST");
    AccountRecord a;
    ASSERT_GE(account_list_command('O', base.data(), static_cast<int>(base.size()) + 1, a), 0);
    std::strcpy(a.code, "IRA01");
    std::strcpy(a.description, std::string(25, 'd').c_str());
    std::strcpy(a.broker, "Broker & Sons");
    std::strcpy(a.principal_protect, "10");
    std::strcpy(a.profit_protect, "25");
    std::strcpy(a.protect_trigger, "99");
    char key[6] = "IRA01";
    ASSERT_EQ(account_list_command('S', key, sizeof key, a), 0);
    AccountRecord b;
    ASSERT_EQ(account_list_command('G', key, sizeof key, b), 1);
    EXPECT_STREQ(b.code, "IRA01");
    EXPECT_EQ(std::string(b.description), std::string(25, 'd'));
    EXPECT_STREQ(b.broker, "Broker & Sons");
    EXPECT_STREQ(b.principal_protect, "10");
    EXPECT_STREQ(b.profit_protect, "25");
    EXPECT_STREQ(b.protect_trigger, "99");
    std::string dat = home.read_file("ACCLIST.DAT").substr(0, 128);
    EXPECT_EQ(dat.substr(0, 5), "IRA01");
    // The literal is split after each NUL because "\025" would be read as one octal escape instead
    // of a NUL followed by 25.
    EXPECT_EQ(dat.substr(55, 9), std::string("10\0"
                                             "25\0"
                                             "99\0",
                                             9));
    unsigned char bytes[ACCOUNT_RECORD_LENGTH];
    account_record_to_bytes(b, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 128), dat);
    EXPECT_STREQ(account_record_from_bytes(bytes).broker, "Broker & Sons");
    account_list_command('C', key, sizeof key, b);
}

// A field filled by the caller past its width is cut at the width, never beyond.
TEST(Records, OverlongFieldTextIsCutAtItsWidth) {
    testing::TempHome home;
    std::string base = security_list_base_name("C:\\");
    SecurityRecord r;
    ASSERT_GE(security_list_command('O', base.data(), static_cast<int>(base.size()) + 1, r), 0);
    r = security("XY", "name");
    // Without a NUL, a plain string copy would run on into the next field. The stored type is one
    // byte wide, so a single Q remains and the market stays NY.
    std::memset(r.type, 'Q', sizeof r.type);  // no NUL at all
    char key[9] = "XY";
    ASSERT_EQ(security_list_command('S', key, sizeof key, r), 0);
    // Storing also puts the cut text back into the caller's record.
    EXPECT_STREQ(r.type, "Q");
    SecurityRecord back;
    ASSERT_EQ(security_list_command('G', key, sizeof key, back), 1);
    EXPECT_STREQ(back.type, "Q");
    EXPECT_STREQ(back.market, "NY");
    security_list_command('C', key, sizeof key, r);
}

// A code has one to five characters, capitals or digits. Small letters are refused, as are the
// dots and slashes that could lead a file name into another folder.
TEST(AccountCode, OnlyLettersAndDigitsBecomeFileNames) {
    for (const char* good : {"A", "ABC12", "9"}) EXPECT_TRUE(is_valid_account_code(good)) << good;
    for (const char* bad : {"", "../X", "A/B", "..", "ABCDEF", "A B", "abc"})
        EXPECT_FALSE(is_valid_account_code(bad)) << bad;
}

}  // namespace
}  // namespace tw
