// Replays fuzz inputs without libFuzzer: every file named on the command
// line, and every file inside every folder named there, is passed to the
// harness once. Used to run the seed corpora (and kept crashers) as tests.
//
// "--shard K/N" first replays only every N-th input, starting with the
// K-th (0-based) in name order, so that a slow corpus can be split into N
// tests that CTest runs side by side.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void runOne(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

int main(int argc, char** argv)
{
    unsigned long shard = 0, shards = 1;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--shard") == 0) {
        if (std::sscanf(argv[2], "%lu/%lu", &shard, &shards) != 2 || shards == 0 || shard >= shards) {
            std::fprintf(stderr, "replay: --shard wants K/N with K < N\n");
            return 2;
        }
        first = 3;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = first; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p)) {
                if (e.is_regular_file()) inputs.push_back(e.path());
            }
        } else {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    size_t count = 0;
    for (size_t i = shard; i < inputs.size(); i += shards) {
        runOne(inputs[i]);
        ++count;
    }
    std::printf("replayed %zu inputs\n", count);
    return 0;
}
