#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "../../tools/module_makers.h"
#include "formats/module_fixtures.h"
#include "support/module_builder.h"

namespace bw::test {

// One file of the demo directory.
struct DemoFile {
    const char* name;
    tools::Song song;
};

// What one kind's builder file gives the tests, the demo, the benchmarks and the fuzz seeds:
// every offset of the kind's layout outside its reader is written there alone. Each builder
// file adds its own at start-up, so a new kind needs its reader, its table row and its
// builder file, and nothing else.
struct KindBuilder {
    std::string_view ext; // the kind table's extension
    std::string (*make)(const tools::Song&);
    ModuleFixture (*fixture)();
    TitleFieldCase title;
    std::vector<DemoFile> demo;
};

bool addKindBuilder(KindBuilder builder);
// Every kind's builder, in the kind table's order.
const std::vector<KindBuilder>& kindBuilders();
const KindBuilder& kindBuilder(std::string_view ext);

} // namespace bw::test
