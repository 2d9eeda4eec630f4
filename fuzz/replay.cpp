// Feeds every file of the directories given, and with --demo-modules every demo module as
// every kind, to the fuzz entry point linked beside it, without libFuzzer: an input that a
// fuzz run once found stays fixed. Each input is named before it runs, so a fault shows it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "../tools/module_seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

void feed(const std::string& name, const std::string& bytes) {
    std::fprintf(stderr, "%s\n", name.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    std::size_t inputs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--demo-modules") {
            bw::tools::forEachModuleSeed([&](const std::string& name, const std::string& bytes) {
                feed(name, bytes);
                ++inputs;
            });
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            feed(file.string(), std::string(std::istreambuf_iterator<char>(in), {}));
            ++inputs;
        }
    }
    std::printf("%zu inputs, no fault\n", inputs);
    return inputs > 0 ? 0 : 1;
}
