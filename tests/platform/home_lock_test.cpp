// The home lock: a second holder is refused and told who has the home, a lock file left
// by a process that is gone blocks nobody, and program replacement hands the same lock on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/home_lock.h"
#include "support/temp_home.h"

namespace tw {
namespace {

// A child process that takes the home's lock, says so through a pipe and holds it until
// the pipe back to it is closed.
struct OtherHolder {
    pid_t pid = -1;
    int hold = -1;
    explicit OtherHolder(const std::string& home) {
        int ready[2], wait[2];
        if (::pipe(ready) != 0 || ::pipe(wait) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(wait[1]);
            home_lock_release();  // the parent's copy is not this process's lock
            const bool taken = home_lock_take(home, "tele.exe", nullptr, nullptr) == HomeLock::taken;
            const char byte = taken ? 'y' : 'n';
            if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
            char c;
            while (::read(wait[0], &c, 1) > 0) {}
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(wait[0]);
        hold = wait[1];
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1 || byte != 'y') pid = -1;
        ::close(ready[0]);
    }
    void end() {
        if (hold >= 0) ::close(hold);
        hold = -1;
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
        pid = -1;
    }
    ~OtherHolder() { end(); }
};

TEST(HomeLock, ASecondHolderIsToldWhoHasTheHomeUntilItEnds) {
    testing::TempHome home;
    OtherHolder other(home.path());
    ASSERT_GT(other.pid, 0);
    HomeLockHolder holder;
    std::string problem;
    EXPECT_EQ(home_lock_take(home.path(), "trendwright", &holder, &problem), HomeLock::in_use);
    EXPECT_EQ(holder.pid, other.pid);
    EXPECT_EQ(holder.program, "tele.exe");
    EXPECT_FALSE(home_lock_held());
    const std::string text = home_in_use_text(home.path(), holder);
    EXPECT_NE(text.find("in use by tele.exe (process " + std::to_string(other.pid) + ")"), std::string::npos)
        << text;

    // Once the holder has ended (however it ended), the home is free again.
    other.end();
    EXPECT_EQ(home_lock_take(home.path(), "trendwright", &holder, &problem), HomeLock::taken) << problem;
    EXPECT_TRUE(home_lock_held());
    EXPECT_EQ(home.read_file(HOME_LOCK_FILE), std::to_string(::getpid()) + " trendwright\n");
    EXPECT_EQ(::access(home.file(HOME_LOCK_FILE).c_str(), F_OK), 0);
    home_lock_release();
}

TEST(HomeLock, ALockFileOfAProcessThatIsGoneBlocksNobody) {
    testing::TempHome home;
    // What a killed holder leaves: the file with its pid, and no lock on it.
    home.write_file(HOME_LOCK_FILE, "999999 tele.exe\n");
    std::string problem;
    EXPECT_EQ(home_lock_take(home.path(), "trendwright", nullptr, &problem), HomeLock::taken) << problem;
    EXPECT_EQ(home.read_file(HOME_LOCK_FILE), std::to_string(::getpid()) + " trendwright\n");
    home_lock_release();
}

// The lock file is made only as a plain file of the home: a link in its place is refused.
TEST(HomeLock, ALinkInThePlaceOfTheLockFileIsRefused) {
    testing::TempHome home;
    home.write_file("elsewhere", "x");
    ASSERT_EQ(::symlink(home.file("elsewhere").c_str(), home.file(HOME_LOCK_FILE).c_str()), 0);
    std::string problem;
    EXPECT_EQ(home_lock_take(home.path(), "trendwright", nullptr, &problem), HomeLock::failed);
    EXPECT_NE(problem.find(HOME_LOCK_FILE), std::string::npos) << problem;
    EXPECT_EQ(home.read_file("elsewhere"), "x");
}

TEST(HomeLock, ProgramReplacementHandsTheSameLockOn) {
    testing::TempHome home;
    std::string problem;
    ASSERT_EQ(home_lock_take(home.path(), "trendwright", nullptr, &problem), HomeLock::taken) << problem;

    // Before the exec the descriptor stays open and is named; the program that follows
    // finds the same lock held (flock on it succeeds at once, a fresh open would not).
    home_lock_pass_on();
    const char* named = std::getenv(HOME_LOCK_FD_SETTING);
    ASSERT_NE(named, nullptr);
    const int fd = std::atoi(named);
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", "flock -n -x \"$TW_HOME_LOCK_FD\" && exit 7", static_cast<char*>(nullptr));
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;

    // The next program takes what it was handed: the lock goes on, the setting goes.
    EXPECT_EQ(home_lock_take(home.path(), "tele.exe", nullptr, &problem), HomeLock::taken) << problem;
    EXPECT_EQ(std::getenv(HOME_LOCK_FD_SETTING), nullptr);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(home.read_file(HOME_LOCK_FILE), std::to_string(::getpid()) + " tele.exe\n");

    // An exec that failed closes the descriptor on exec again.
    home_lock_pass_on();
    home_lock_pass_on_failed();
    EXPECT_EQ(std::getenv(HOME_LOCK_FD_SETTING), nullptr);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    home_lock_release();
}

}  // namespace
}  // namespace tw
