// fuzzseeds DIR: writes the module seeds of the fuzz targets, every demo module as every kind.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "module_seeds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzzseeds DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = !ec;
    bw::tools::forEachModuleSeed([&](const std::string& name, const std::string& bytes) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ok = ok && out.good();
    });
    if (!ok) {
        std::fprintf(stderr, "fuzzseeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
