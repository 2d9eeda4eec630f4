#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "model/keys.h"
#include "platform/terminal.h"

namespace bw {

// Thrown when a test's key script runs out, so a test can stop a program mid-run.
struct ScriptEnded {};

// A terminal for tests: key strokes come from a script; what was presented is kept.
class ScriptedTerminal : public Terminal {
  public:
    void start() override { started = true; }
    void present(const Screen& s) override {
        shown = s;
        ++presents;
    }
    std::vector<uint8_t> readStroke() override {
        while (!strokes.empty() && strokes.front().empty()) strokes.pop_front();
        if (strokes.empty()) throw ScriptEnded{};
        auto s = strokes.front();
        strokes.pop_front();
        return s;
    }
    bool strokeWaiting() override { return !strokes.empty() && !strokes.front().empty(); }
    // An empty stroke in the script is a wait that ends without a key.
    bool strokeWithin(int) override {
        if (strokes.empty()) throw ScriptEnded{};
        if (!strokes.front().empty()) return true;
        strokes.pop_front();
        return false;
    }
    void bell() override { ++bells; }
    void suspend() override { ++suspends; }
    void resume() override { ++resumes; }
    void shutdown() override { shutDown = true; }
    void suspendedMessage(std::string_view line) override { messages.emplace_back(line); }
    void waitSuspendedKey() override { readStroke(); }

    // One stroke for a KeyCode: extended keys arrive as 0 and their scan code.
    void key(KeyCode k) {
        if (k < 128)
            strokes.push_back({k});
        else if (k == key::ctrlPgUp)
            strokes.push_back({0, k});
        else
            strokes.push_back({0, static_cast<uint8_t>(k - 128)});
    }
    void keys(std::initializer_list<KeyCode> ks) {
        for (KeyCode k : ks) key(k);
    }
    void pause() { strokes.emplace_back(); }
    void type(std::string_view text) {
        for (char c : text) key(static_cast<KeyCode>(c));
    }

    std::deque<std::vector<uint8_t>> strokes;
    Screen shown;
    std::vector<std::string> messages; // lines written on the normal screen
    int presents = 0, bells = 0, suspends = 0, resumes = 0;
    bool started = false, shutDown = false;
};

} // namespace bw
