// Runs a fuzz target without libFuzzer: seeded random buffers and byte flips of valid
// seed inputs (when the target offers them), so the same garbage is fed on every run.
// Argument: iteration count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional: a target may give well-formed inputs to mutate. Returns the seed's length,
// 0 when there is no seed with that index.
extern "C" __attribute__((weak)) size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out);

int main(int argc, char** argv) {
    long iterations = argc > 1 ? std::atol(argv[1]) : 10000;
    std::mt19937 rng(12345);
    std::vector<std::vector<uint8_t>> seeds;
    if (tw_fuzz_seed) {
        for (int i = 0;; ++i) {
            std::vector<uint8_t> seed;
            if (tw_fuzz_seed(i, &seed) == 0) break;
            seeds.push_back(std::move(seed));
        }
    }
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
