#include "browser/probe_run.h"

#include <algorithm>

#include "platform/work_pool.h"
#include "reading/file_reading.h"

namespace bw {

void startProbing(Program& p) {
    // No more threads than records: a directory of three modules starts none of its own.
    const int threads = poolThreads(p.os), records = static_cast<int>(p.records.size());
    WorkPool pool(std::max(1, std::min(threads, records)));
    pool.run(p.records.size(), [&p](std::size_t i) { probeModuleHeader(p.os, p.records[i]); });
}

void stopProbing(Program&) {}

} // namespace bw
