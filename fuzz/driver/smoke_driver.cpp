// Runs a fuzz target without libFuzzer: first every input of the corpus folder when one
// is given (the seeds and the inputs of past findings), then seeded random buffers and
// byte flips of valid seed inputs (when the target offers them), so the same garbage is
// fed on every run.
// Arguments: iteration count [corpus folder]; or --write-seeds FOLDER, which writes the
// target's seed inputs there as files (the start of its corpus).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional: a target may give well-formed inputs to mutate. Returns the seed's length,
// 0 when there is no seed with that index.
extern "C" __attribute__((weak)) size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out);

namespace {

std::vector<std::vector<uint8_t>> target_seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    if (!tw_fuzz_seed) return seeds;
    for (int i = 0;; ++i) {
        std::vector<uint8_t> seed;
        if (tw_fuzz_seed(i, &seed) == 0) break;
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

// Feeds every file of the folder, in name order (none when it is missing); the count fed.
int run_corpus(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    return static_cast<int>(files.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        const std::vector<std::vector<uint8_t>> seeds = target_seeds();
        std::filesystem::create_directories(argv[2]);
        for (size_t i = 0; i < seeds.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "seed-%02zu", i);
            std::ofstream out(std::filesystem::path(argv[2]) / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()),
                      static_cast<std::streamsize>(seeds[i].size()));
        }
        return seeds.empty() ? 1 : 0;
    }
    long iterations = argc > 1 ? std::atol(argv[1]) : 10000;
    // A target without a corpus folder yet (make one with --write-seeds) still runs.
    if (argc > 2) run_corpus(argv[2]);
    std::mt19937 rng(12345);
    const std::vector<std::vector<uint8_t>> seeds = target_seeds();
    std::vector<uint8_t> input;
    for (long i = 0; i < iterations; ++i) {
        if (i % 4 == 0 && !seeds.empty()) {
            input = seeds[rng() % seeds.size()];
        } else if (i % 4 == 1 || input.empty()) {
            input.resize(rng() % 4096);
            for (auto& b : input) b = static_cast<uint8_t>(rng());
        }
        if (!input.empty() && i % 4 != 1) {
            for (int flips = 1 + static_cast<int>(rng() % 8); flips > 0; --flips)
                input[rng() % input.size()] = static_cast<uint8_t>(rng());
            if (rng() % 8 == 0) input.resize(rng() % (input.size() + 1));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return 0;
}
