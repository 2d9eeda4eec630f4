#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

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
    Stroke readStroke() override {
        while (!strokes.empty() && isPause(strokes.front())) strokes.pop_front();
        if (strokes.empty()) throw ScriptEnded{};
        auto s = strokes.front();
        strokes.pop_front();
        return s;
    }
    bool strokeWaiting() override { return !strokes.empty() && !isPause(strokes.front()); }
    // An empty stroke in the script is a wait that ends without a key.
    bool strokeWithin(int) override {
        if (strokes.empty()) throw ScriptEnded{};
        if (!isPause(strokes.front())) return true;
        strokes.pop_front();
        return false;
    }
    void bell() override { ++bells; }
    void suspend() override { ++suspends; }
    void resume() override { ++resumes; }
    void shutdown() override { shutDown = true; }
    void suspendedMessage(std::string_view line) override { messages.emplace_back(line); }
    void waitSuspendedKey() override { readStroke(); }
    // Keys typed while an archive is checked on the normal screen, apart from the script.
    bool suspendedKeyTyped() override {
        if (suspends <= resumes || keysWhileChecking == 0) return false;
        if (keyTypedOnlyWhen && !keyTypedOnlyWhen()) return false;
        --keysWhileChecking;
        return true;
    }
    int keysWhileChecking = 0;
    std::function<bool()> keyTypedOnlyWhen; // when set, the keys come only once it holds

    // One stroke for a KeyCode: extended keys arrive as 0 and their scan code, typed letters
    // as their code page 437 byte.
    void key(KeyCode k) {
        if (k == key::noGlyph)
            strokes.push_back(Stroke::withoutGlyph());
        else if (uint8_t code = scanCodeOf(k))
            strokes.push_back({0, code});
        else
            strokes.push_back({static_cast<uint8_t>(k < typedBase ? k : k - typedBase)});
    }
    void keys(std::initializer_list<KeyCode> ks) {
        for (KeyCode k : ks) key(k);
    }
    void pause() { strokes.emplace_back(); }
    static bool isPause(const Stroke& s) { return s.kind == Stroke::Kind::key && s.bytes.empty(); }
    // Code page 437 text as typed, one stroke per byte.
    void type(std::string_view text) {
        for (char c : text) strokes.push_back({static_cast<uint8_t>(c)});
    }
    void paste(std::string_view text) {
        strokes.push_back(Stroke::pasted({text.begin(), text.end()}));
    }
    void mouse(MouseReport::Action action, int column, int row) {
        strokes.push_back(Stroke::mouseReport({action, column, row}));
    }
    void click(int column, int row) { mouse(MouseReport::Action::click, column, row); }

    std::deque<Stroke> strokes;
    Screen shown;
    std::vector<std::string> messages; // lines written on the normal screen
    int presents = 0, bells = 0, suspends = 0, resumes = 0;
    bool started = false, shutDown = false;
};

} // namespace bw
