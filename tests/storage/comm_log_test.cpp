// The writer of the communication log.
#include "storage/comm_log.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_home.h"

namespace tw {
namespace {

// Whatever a message carries, the log gets one line of printable text: a line break ends
// the message, every other control byte is written as "?".
TEST(CommLog, EveryMessageIsOnePrintableLine) {
    testing::TempHome home;
    EXPECT_EQ(append_comm_log("X\x1b]52;c;aGk=\x07Y\tZ\x7f\r\nforged line"), 0);
    EXPECT_EQ(append_comm_log(std::string(100, 'L')), 0);
    EXPECT_EQ(home.read_file(COMM_LOG_FILE), "X?]52;c;aGk=?Y?Z?\r\n" + std::string(80, 'L') + "\r\n");
}

}  // namespace
}  // namespace tw
