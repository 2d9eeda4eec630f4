#include "formats/kind_builders.h"

// FAR: the demo's modules, as its tracker lays them out, and the test module.
namespace bw::tools {

// Farandole modules are listed with their title; their song text is never read.
std::string makeFar(const Song& s) {
    ModuleBytes b;
    b.put(0, "FAR\xFE").text(4, s.title, 40).put(44, "\x0D\x0A\x1A").u16(47, 98).u8(49, 0x10);
    for (int c = 0; c < 16; ++c) b.u8(50 + c, c < s.channels ? 1 : 0);
    b.u16(96, 0);                    // no song text
    b.fill(98, 256, 0xFF).u8(98, 0); // orders
    b.u8(354, 1).u8(355, 1).u8(356, 0).fill(357, 512, 0).fill(869, 8, 0);
    return b.str();
}

} // namespace bw::tools

namespace bw::test {

ModuleFixture farFixture() {
    ModuleFixture f = fixture("FAR", shown(marked("Harbour Lights", 32)), 5, 56, 4);
    Bytes& b = f.bytes;
    b.put(0, {'F', 'A', 'R', 0xFE}).put(4, marked("Harbour Lights", 32) + "OVERFLOW");
    b.put(44, {0x0D, 0x0A, 0x1A}).u16(47, 98).put(49, {0x10}).fill(50, 5, 1).fill(55, 11, 0);
    b.addFill(48, 0);
    f.lines = {"     Farandole format", "      not supported", "    ( Sorry  Zeblin )"};
    f.linesFrom = {0, 0, 0};
    return f;
}

namespace {

const bool added = addKindBuilder({
    "FAR",
    tools::makeFar,
    farFixture,
    {"FAR", 4, 32, true},
    {{"lights.far", {"Harbour Lights", {}, 5}}},
});

} // namespace
} // namespace bw::test
