// mkdemo DIR: writes a directory of small modules of every kind for trying Blurbwright out.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "demo_songs.h"

using namespace bw::tools;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdemo DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // With an error code passed in, a failure is not thrown, and a directory that already exists
    // is no error, so the tool can run again over its own output.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "mkdemo: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    for (const auto& file : demoFiles()) {
        std::string bytes = file.make(file.song);
        std::ofstream out(dir / file.name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, because a small module may still sit in the stream's buffer and
        // a full disk would only show when that is flushed.
        out.close();
        if (!out) {
            std::fprintf(stderr, "mkdemo: cannot write %s: %s\n", (dir / file.name).c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
