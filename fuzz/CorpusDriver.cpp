// Runs a fuzz target's entry point over each file of its corpus, without libFuzzer, so
// that the test suite sees a target that crashes on its sample inputs. Arguments are
// files or folders (their files, in name order). Each input is handed over in a buffer of
// its exact size, freed once the call returns, as libFuzzer does, and twice, in two
// buffers, as libFuzzer runs an input again: a target that keeps the bytes of one call
// and reads them in the next reads freed memory (which the sanitizer build reports).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path &argument)
{
    std::vector<std::filesystem::path> inputs;
    if (!std::filesystem::is_directory(argument)) {
        inputs.push_back(argument);
        return inputs;
    }
    for (const auto &entry : std::filesystem::directory_iterator(argument)) {
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

bool run(const std::filesystem::path &input)
{
    std::ifstream file(input, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "running %s (%zu bytes)\n", input.c_str(), bytes.size());
    for (int pass = 0; pass < 2; ++pass) {
        const auto copy = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), copy.get());
        LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::size_t ran = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto &input : inputsIn(argv[i])) {
            if (!run(input))
                return 1;
            ++ran;
        }
    }
    if (ran == 0) {
        std::fprintf(stderr, "no corpus inputs given\n");
        return 1;
    }
    std::fprintf(stderr, "%zu corpus inputs ran\n", ran);
    return 0;
}
