#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bw::test {

// Whether `text` holds `part`, as the tests ask of what a pane shows.
inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// True when a tmux program can be run; tests in a real terminal skip without it.
bool tmuxAvailable();

struct TmuxOptions {
    int columns = 80, rows = 25;
    std::filesystem::path directory = std::filesystem::current_path();
    std::string term = "xterm-256color";
    std::string lang = "C.UTF-8";
    std::vector<std::pair<std::string, std::string>> env; // more variables for the program
    // After the program ends: print "done-<exit code>" and go on with a shell in the pane.
    bool shellAfter = false;
};

// One cell of the pane as capture-pane -e shows it. Colours are terminal colour numbers
// (0 to 255), -1 for the terminal's default.
struct PaneCell {
    std::string glyph; // UTF-8
    int fg = -1, bg = -1;
    bool bold = false, reverse = false;
};

using PaneRows = std::vector<std::string>;

// A program running in a real terminal: a private tmux server with one pane.
class TmuxSession {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds defaultWait{5000};

    // `command` is the program and its arguments, each passed as one word.
    explicit TmuxSession(std::vector<std::string> command, TmuxOptions options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys by tmux's names ("F1", "C-PPage", "M-h", "Enter", "a"), each one stroke.
    void sendKeys(const std::vector<std::string>& names);
    void sendKey(const std::string& name) { sendKeys({name}); }
    // Text as typed, character by character.
    void type(const std::string& text);
    // Bytes as the terminal sends them, whatever they are; with a gap, each byte that long
    // after the one before (a slow link, a terminal that is not UTF-8).
    void sendBytes(const std::string& bytes,
                   std::chrono::milliseconds gap = std::chrono::milliseconds{0});
    // Text as the terminal pastes it: in paste brackets where the program asked for them.
    void paste(const std::string& text);

    // The pane's rows as UTF-8, trailing blanks kept.
    PaneRows rows() const;
    std::string row(int row) const; // 1-based, without the blanks at its end
    std::string screenText() const; // all rows, one per line, for failure messages
    // The pane's cells with their colours.
    std::vector<std::vector<PaneCell>> cells() const;

    // Polls the pane until `ready` holds or the wait is over; true when it held.
    bool waitFor(const std::function<bool(const PaneRows&)>& ready,
                 std::chrono::milliseconds wait = defaultWait) const;
    bool waitForText(const std::string& text, std::chrono::milliseconds wait = defaultWait) const;
    // Waits until a row reads `text` (blanks at its end do not count).
    bool waitForRow(int row, const std::string& text,
                    std::chrono::milliseconds wait = defaultWait) const;

    // A tmux format of the pane, such as "#{mouse_any_flag}".
    std::string format(const std::string& text) const;

    void resize(int columns, int rows);
    // Sends a signal to the program itself (not the wrapper around it).
    void signal(int signal);
    // The program's exit code once it has ended; nothing if it has not ended in time.
    std::optional<int> exitCode(std::chrono::milliseconds wait = defaultWait) const;

  private:
    std::string tmux(std::vector<std::string> args, bool check = true) const;
    std::optional<std::string> readControlFile(const char* name) const;

    std::string socket_;
    std::filesystem::path controlDir_;
};

std::string withoutTrailingBlanks(std::string text);

// Cells parsed from a capture-pane -e stream (colour state carries over from row to row).
std::vector<std::vector<PaneCell>> parsePaneCells(const std::string& capture);

// The terminal types the program is tried under in a real pane, and a test name for each.
inline constexpr const char* paneTerms[] = {"vt100",          "vt220",         "linux",
                                            "xterm-256color", "tmux-256color", "screen-256color"};
inline std::string termTestName(std::string term) {
    for (char& c : term)
        if (c == '-') c = '_';
    return term;
}

} // namespace bw::test
