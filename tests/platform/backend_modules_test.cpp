// Opening back-end modules: a module of this build gives its opener (once, however often
// it is asked for); a module of another interface, another version or another back end,
// a file without the entry, a missing file and a relative folder are refused with the
// reason, and nothing of theirs is used.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/backend_modules.h"

namespace tw {
namespace {

const std::filesystem::path MODULES = std::filesystem::path(TW_BUILD_DIR) / "tests/modules";

TEST(BackendModules, OneOfThisBuildGivesItsOpenerOnce) {
    std::string error;
    const BackendOpener first = load_backend_module(MODULES, "good", &error);
    ASSERT_NE(first, nullptr) << error;
    const Backend* backend = first(BackendRequest{}, &error);
    ASSERT_NE(backend, nullptr);
    EXPECT_NE(backend->wait_key, nullptr);
    EXPECT_EQ(load_backend_module(MODULES, "good", &error), first);
}

TEST(BackendModules, TheOthersAreRefusedWithTheReason) {
    const struct {
        const char* name;
        std::filesystem::path folder;
        const char* says;
    } cases[] = {
        {"newer", MODULES, "belongs to another build"},   {"older", MODULES, "belongs to another build"},
        {"renamed", MODULES, "belongs to another build"},  // its entry says "terminal"
        {"noentry", MODULES, "belongs to another build"}, {"absent", MODULES, "is missing"},
        {"good", "tests/modules", "not absolute"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(load_backend_module(c.folder, c.name, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
    }
}

TEST(BackendModules, TheProgramFolderIsTheRunningProgramsOwn) {
    std::string error;
    const auto folder = running_program_folder(&error);
    ASSERT_FALSE(folder.empty()) << error;
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(std::filesystem::equivalent(folder, std::filesystem::path(TW_BUILD_DIR) / "tests"));
}

}  // namespace
}  // namespace tw
