// Every fuzz target starts from inputs that reach past its first checks: each has a
// seed corpus of its own (fuzz/corpus/<target>/), which `make fuzz` and the smoke runs
// of `make test` begin with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(FuzzCorpus, EveryTargetHasSeeds) {
    const fs::path fuzz = fs::path(TW_SOURCE_DIR) / "fuzz";
    std::vector<std::string> targets;
    for (const auto& e : fs::directory_iterator(fuzz)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("fuzz_", 0) == 0 && e.path().extension() == ".cpp")
            targets.push_back(e.path().stem().string());
    }
    EXPECT_GE(targets.size(), 12u);
    for (const std::string& t : targets) {
        const fs::path corpus = fuzz / "corpus" / t;
        size_t seeds = 0;
        if (fs::is_directory(corpus))
            for (const auto& e : fs::directory_iterator(corpus))
                seeds += e.is_regular_file() && fs::file_size(e) > 0;
        EXPECT_GT(seeds, 0u) << t << " has no seed corpus in " << corpus;
    }
}

}  // namespace
