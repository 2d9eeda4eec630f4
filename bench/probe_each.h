#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "formats/probe.h"
#include "reading/file_reading.h"
#include "support/scripted_terminal.h"

namespace bw::bench {

// The probe of every item's record, one after the other on one thread, in each iteration.
template <class Item> void probeEach(benchmark::State& state, std::vector<Item>& items) {
    Os os;
    ScriptedTerminal terminal;
    Program p(os, terminal);
    for (auto _ : state)
        for (auto& item : items) probeModuleHeader(p.os, item.record);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}

} // namespace bw::bench
