// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// A fuzz target's committed seeds run once each without libFuzzer, so that the target's own checks
// hold in every tree that builds the tests, with any compiler: a check that breaks aborts with
// the run's story, after the seed's name.
//   fuzz_selection_seeds fuzz/corpus/fuzz_selection [MORE_FOLDERS_OR_FILES...]

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv)
{
    std::vector<std::filesystem::path> seeds;
    for (int arg = 1; arg < argc; ++arg) {
        const std::filesystem::path path(argv[arg]);
        if (!std::filesystem::is_directory(path)) {
            seeds.push_back(path);
            continue;
        }
        for (const auto &entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file())
                seeds.push_back(entry.path());
    }
    // A folder that lost its seeds would pass without checking anything.
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds to replay\n");
        return 1;
    }
    std::ranges::sort(seeds);
    for (const std::filesystem::path &seed : seeds) {
        std::ifstream file(seed, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", seed.c_str());
            return 1;
        }
        const std::string bytes {std::istreambuf_iterator<char>(file), {}};
        std::printf("%s\n", seed.filename().c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    }
    std::printf("%zu seeds replayed, every check held\n", seeds.size());
    return 0;
}
