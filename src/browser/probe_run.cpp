#include "browser/probe_run.h"

#include <algorithm>

#include "browser/panels.h"
#include "catalogue/kept_descriptions.h"
#include "platform/work_pool.h"
#include "program/screen_layout.h"
#include "reading/file_reading.h"

namespace bw {
namespace {

// A thread's probe of record i: into a record of its own, so that nothing the browser may be
// writing meanwhile (a typed field, a save's merge) is read or written here.
void probeBehind(Program& p, std::size_t i) {
    SongRecord& live = p.records[i];
    SongRecord probed;
    probed.name = live.name;
    probed.ext = live.ext;
    probed.realName = live.realName;
    probeModuleHeader(p.os, probed);
    live.title = probed.title;
    live.channels = probed.channels;
    live.member = std::move(probed.member);
    live.memberKind = probed.memberKind;
    if (!isDescribed(probed)) return;
    std::lock_guard<std::mutex> lock(p.probe.mutex);
    p.probe.descriptions.emplace_back(i, std::move(probed));
}

} // namespace

void startProbing(Program& p) {
    const std::size_t count = p.records.size();
    p.probe.work.reset(count);
    {
        std::lock_guard<std::mutex> lock(p.probe.mutex);
        p.probe.descriptions.clear();
    }
    p.probe.behind = false;
    // The rows of the first frame first, here; the rest once it is shown.
    ensureShownProbed(p);
}

void probeBehindFrame(Program& p) {
    if (p.probe.behind || p.probe.work.allDone()) return;
    p.probe.behind = true;
    // The frame goes out first: the threads' opens and closes would slow its own.
    p.console.present();
    // Half the pool: the kernel's table of open files takes one lock for every open and
    // close, and eight threads at it made each key's own open wait (a step of 15 µs with
    // 100,000 files against 7 µs with 1,000; with four, 7.6 µs).
    const int count = static_cast<int>(p.records.size());
    const int threads = std::max(1, std::min(poolThreads(p.os) / 2, count));
    p.probe.work.run(threads, [&p](std::size_t i) { probeBehind(p, i); });
}

void stopProbing(Program& p) {
    p.probe.work.stop();
    takeProbedDescriptions(p);
}

void settleProbing(Program& p) {
    stopProbing(p);
    for (int k = 1; k <= p.state.fileCount; ++k)
        if (p.table[k].tag != tagNone) ensureProbed(p, k);
}

void ensureProbed(Program& p, int file) {
    if (file < 1 || file > p.state.fileCount) return;
    const auto i = static_cast<std::size_t>(file - 1);
    if (i >= p.records.size()) return;
    if (p.probe.work.claim(i)) {
        probeModuleHeader(p.os, p.records[i]);
        p.probe.work.finish(i);
    }
    takeProbedDescriptions(p);
}

void ensureShownProbed(Program& p) {
    const int first = firstShownRow(p);
    for (int k = std::max(first, 1); k < first + layout::listRows; ++k) ensureProbed(p, k);
}

void takeProbedDescriptions(Program& p) {
    std::vector<std::pair<std::size_t, SongRecord>> found;
    {
        std::lock_guard<std::mutex> lock(p.probe.mutex);
        found.swap(p.probe.descriptions);
    }
    // A description kept or typed stands before the one the archive gives.
    for (auto& [i, probed] : found) {
        if (i >= p.records.size() || isDescribed(p.records[i])) continue;
        SongRecord& r = p.records[i];
        r.author = probed.author;
        r.style = probed.style;
        r.comment = probed.comment;
        r.date = probed.date;
    }
}

} // namespace bw
