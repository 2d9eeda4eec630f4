/*
 * Runs a program inside a private tmux server and drives it through tmux commands, each a separate
 * process started with runCommand. Keys, pasted text and resizes go in through the session; the
 * screen comes back from capture-pane, as plain rows or as cells with colours parsed from the
 * escape sequences. A shell wrapper around the program leaves its pid and exit code as files in
 * controlDir_, which signal and exitCode poll. Nothing notifies the test of a change, so the
 * waiting methods look again at each pollInterval until a deadline.
 */
#include "support/tmux_session.h"

#include "support/run_command.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bw::test {

namespace {

constexpr std::chrono::milliseconds pollInterval{10};

// The pid keeps test processes running side by side apart, and the counter keeps apart the
// sessions within one process.
std::string uniqueSocketName() {
    static std::atomic<int> counter{0};
    return "bwtest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

std::filesystem::path makeControlDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bw-tmux-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

// The shell script around the program: it records the program's pid (the inner shell execs
// it) and, once it ends, its exit code, written whole by a rename.
std::string wrapperScript(bool shellAfter) {
    // Like a user's shell, the wrapper lives on when Ctrl-C reaches the program's process
    // group; a caught signal is the default again in the programs it starts.
    std::string script = "trap : INT QUIT\n"
                         "c=$1; shift\n"
                         "sh -c 'echo $$ > \"$0/pid\"; exec \"$@\"' \"$c\" \"$@\"\n"
                         "s=$?\n"
                         "echo $s > \"$c/exit.tmp\" && mv \"$c/exit.tmp\" \"$c/exit\"\n";
    // The exit file is already in place when this line prints. exec puts the new shell in the
    // wrapper's place, so the pane stays in use.
    if (shellAfter) script += "echo done-$s\nexec sh\n";
    return script;
}

// A newline at the very end adds no empty row: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string withoutTrailingNewline(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Takes the length of a UTF-8 sequence from its first byte: 0xE2 gives 3. ASCII gives 1, and so
// does a stray continuation byte, so the parser always moves on.
size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The attributes in force at one point of a capture; they hold for the cells that follow until
// another code changes them.
struct SgrState {
    int fg = -1, bg = -1;
    bool bold = false, reverse = false;
};

// Applies the parameters between "ESC[" and "m". For "1;38;5;208" the codes are 1, 38, 5 and 208:
// bold goes on and the foreground becomes 208.
void applySgr(SgrState& s, const std::string& params) {
    std::vector<int> codes;
    std::string number;
    // The added ';' flushes the last number. It also turns empty parameters into a single 0, so a
    // bare "ESC[m" resets the state.
    for (char c : params + ";") {
        if (c == ';' || c == ':') {
            codes.push_back(number.empty() ? 0 : std::stoi(number));
            number.clear();
        } else {
            number += c;
        }
    }
    // Codes apply from left to right, so a reset in front clears what came before and keeps what
    // follows. The bright ranges map to colours 8 to 15: 97 becomes 97 - 90 + 8 = 15.
    for (size_t i = 0; i < codes.size(); ++i) {
        int c = codes[i];
        if (c == 0)
            s = SgrState{};
        else if (c == 1)
            s.bold = true;
        else if (c == 22)
            s.bold = false;
        else if (c == 7)
            s.reverse = true;
        else if (c == 27)
            s.reverse = false;
        else if (c >= 30 && c <= 37)
            s.fg = c - 30;
        else if (c == 39)
            s.fg = -1;
        else if (c >= 40 && c <= 47)
            s.bg = c - 40;
        else if (c == 49)
            s.bg = -1;
        else if (c >= 90 && c <= 97)
            s.fg = c - 90 + 8;
        else if (c >= 100 && c <= 107)
            s.bg = c - 100 + 8;
        else if ((c == 38 || c == 48) && i + 1 < codes.size()) {
            if (codes[i + 1] == 5 && i + 2 < codes.size()) {
                (c == 38 ? s.fg : s.bg) = codes[i + 2];
                // Steps over the 5 and the colour number, which would otherwise be read as codes
                // of their own: in 38;5;7 the 7 would switch on reverse.
                i += 2;
            } else if (codes[i + 1] == 2) {
                i += 4; // direct colour: not used here
            }
        }
    }
}

} // namespace

bool tmuxAvailable() {
    return runCommand({"tmux", "-V"}).status == 0;
}

TmuxSession::TmuxSession(std::vector<std::string> command, TmuxOptions options)
    : socket_(uniqueSocketName()), controlDir_(makeControlDir()) {
    // After the script, "sh" becomes its $0 and the control directory its $1, which the script
    // shifts away. What remains, from "env" on, is the command line it runs. env drops the
    // inherited variables that could change the program's size, key timing, language or colours
    // before it sets the chosen ones.
    std::vector<std::string> args = {"new-session",
                                     "-d",
                                     "-s",
                                     "main",
                                     "-x",
                                     std::to_string(options.columns),
                                     "-y",
                                     std::to_string(options.rows),
                                     "-c",
                                     options.directory.string(),
                                     "/bin/sh",
                                     "-c",
                                     wrapperScript(options.shellAfter),
                                     "sh",
                                     controlDir_.string(),
                                     "env",
                                     "-u",
                                     "LINES",
                                     "-u",
                                     "COLUMNS",
                                     "-u",
                                     "ESCDELAY",
                                     "-u",
                                     "LC_ALL",
                                     "-u",
                                     "LC_CTYPE",
                                     "-u",
                                     "NO_COLOR",
                                     "TERM=" + options.term,
                                     "LANG=" + options.lang};
    // These follow the -u options and the TERM and LANG settings, so an entry here can set a
    // removed variable again or override either of the two.
    for (const auto& [name, value] : options.env) args.push_back(name + "=" + value);
    for (auto& word : command) args.push_back(std::move(word));
    // In the same invocation, so the program cannot end before the pane is kept.
    for (const char* more : {";", "set-option", "-t", "main", "remain-on-exit", "on", ";",
                             "set-option", "-s", "escape-time", "10"})
        args.emplace_back(more);
    tmux(args);
}

// The socket path has to be asked for before kill-server, while there is still a server to answer.
// Both calls pass check as false, so a server that is already gone does not raise an error here.
TmuxSession::~TmuxSession() {
    // The server leaves its socket behind.
    std::string socketPath = withoutTrailingNewline(
        tmux({"display-message", "-p", "-t", "main", "#{socket_path}"}, false));
    tmux({"kill-server"}, false);
    // Unlinks only a path that holds this session's own socket name; an empty answer leaves the
    // file system alone.
    if (socketPath.find(socket_) != std::string::npos) unlink(socketPath.c_str());
    std::error_code ec;
    std::filesystem::remove_all(controlDir_, ec);
}

// Runs one tmux command against this session's server: -L picks its socket and -f /dev/null keeps
// the user's configuration out. Output and errors come back joined, so the exception carries
// tmux's own message.
std::string TmuxSession::tmux(std::vector<std::string> args, bool check) const {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    CommandOutput result = runCommand(args);
    if (check && result.status != 0)
        throw std::runtime_error("tmux " + args[5] + " failed: " + result.output);
    return result.output;
}

void TmuxSession::sendKeys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys", "-t", "main"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

// With -l the text is not looked up as key names: "Enter" arrives as five letters and not as the
// key.
void TmuxSession::type(const std::string& text) {
    tmux({"send-keys", "-t", "main", "-l", text});
}

void TmuxSession::sendBytes(const std::string& bytes, std::chrono::milliseconds gap) {
    auto hex = [](char c) {
        char text[3];
        std::snprintf(text, sizeof text, "%02x", static_cast<unsigned char>(c));
        return std::string(text);
    };
    // Without a gap all bytes go in one tmux call, so no process start falls between them and an
    // escape sequence stays together.
    if (gap.count() == 0) {
        std::vector<std::string> args = {"send-keys", "-t", "main", "-H"};
        for (char c : bytes) args.push_back(hex(c));
        tmux(args);
        return;
    }
    // Each byte at its own time from the first, so the time a send takes is not added.
    const auto first = Clock::now();
    for (size_t i = 0; i < bytes.size(); ++i) {
        // With a gap of 50 ms the byte at index 3 is due 150 ms after the first. If a send
        // overruns its slot, the sleep returns at once and the later bytes catch up.
        std::this_thread::sleep_until(first + gap * static_cast<int>(i));
        tmux({"send-keys", "-t", "main", "-H", hex(bytes[i])});
    }
}

void TmuxSession::paste(const std::string& text) {
    // The "--" lets the text begin with a '-' without being taken for an option.
    tmux({"set-buffer", "-b", "test", "--", text});
    tmux({"paste-buffer", "-p", "-d", "-b", "test", "-t", "main"});
}

// Strips the newline tmux prints after the value, and with it any spaces at the value's own end.
std::string TmuxSession::format(const std::string& text) const {
    std::string out = tmux({"display-message", "-p", "-t", "main", text});
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

PaneRows TmuxSession::rows() const {
    return splitLines(tmux({"capture-pane", "-p", "-N", "-t", "main"}));
}

// A row outside the pane gives an empty string, the same as a blank row.
std::string TmuxSession::row(int row) const {
    PaneRows all = rows();
    return row >= 1 && row <= static_cast<int>(all.size()) ? withoutTrailingBlanks(all[row - 1])
                                                           : std::string();
}

std::string TmuxSession::screenText() const {
    std::string text;
    for (const auto& r : rows()) text += r + "\n";
    return text;
}

std::vector<std::vector<PaneCell>> TmuxSession::cells() const {
    return parsePaneCells(tmux({"capture-pane", "-p", "-N", "-e", "-t", "main"}));
}

// The screen is looked at before the clock, so even a wait of zero checks once, and the last look
// comes at or after the deadline. The predicate may run many times and should not depend on how
// often.
bool TmuxSession::waitFor(const std::function<bool(const PaneRows&)>& ready,
                          std::chrono::milliseconds wait) const {
    auto deadline = Clock::now() + wait;
    for (;;) {
        if (ready(rows())) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

// Searches row by row, so text that wraps onto a second row is not found.
bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds wait) const {
    return waitFor(
        [&](const PaneRows& rows) {
            for (const auto& r : rows)
                if (r.find(text) != std::string::npos) return true;
            return false;
        },
        wait);
}

bool TmuxSession::waitForRow(int row, const std::string& text,
                             std::chrono::milliseconds wait) const {
    return waitFor(
        [&](const PaneRows& rows) {
            // A row the pane does not have counts as not ready yet, so this can wait for a row
            // that a resize is about to add. The row is trimmed before comparing, so text that
            // ends in a space never matches.
            return row >= 1 && row <= static_cast<int>(rows.size()) &&
                   withoutTrailingBlanks(rows[row - 1]) == text;
        },
        wait);
}

void TmuxSession::resize(int columns, int rows) {
    tmux(
        {"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// Reads the first word of the file. A file that is missing or still empty gives nothing, so a pid
// file just created by the shell but not yet written makes the caller poll again.
std::optional<std::string> TmuxSession::readControlFile(const char* name) const {
    std::ifstream in(controlDir_ / name);
    std::string value;
    if (!(in >> value)) return std::nullopt;
    return value;
}

// The inner shell writes its pid just before it execs, so the number can be there shortly before
// the program is running. Wait for something on its screen first if the program is meant to handle
// the signal.
void TmuxSession::signal(int signal) {
    auto deadline = Clock::now() + defaultWait;
    std::optional<std::string> pid;
    while (!(pid = readControlFile("pid")) && Clock::now() < deadline)
        std::this_thread::sleep_for(pollInterval);
    if (!pid) throw std::runtime_error("the program never started");
    kill(static_cast<pid_t>(std::stol(*pid)), signal);
}

// The code is the shell's $?, so a program ended by a signal reports 128 plus its number, such as
// 143 for SIGTERM (15).
std::optional<int> TmuxSession::exitCode(std::chrono::milliseconds wait) const {
    auto deadline = Clock::now() + wait;
    for (;;) {
        if (auto code = readControlFile("exit")) return std::stoi(*code);
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(pollInterval);
    }
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Walks the capture once: a newline opens a row, a colour sequence changes the state, and other
// text becomes cells stamped with the current state. "ESC[1;34mOK" gives two cells, 'O' and 'K',
// both bold with foreground 4.
std::vector<std::vector<PaneCell>> parsePaneCells(const std::string& capture) {
    std::vector<std::vector<PaneCell>> rows(1);
    SgrState state;
    for (size_t i = 0; i < capture.size();) {
        unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
            // A control sequence runs up to its first byte from 0x40 to 0x7E; digits and
            // separators lie below that range. Sequences that do not end in 'm' are skipped
            // without effect.
            size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
            if (end < capture.size() && capture[end] == 'm')
                applySgr(state, capture.substr(i + 2, end - i - 2));
            // When the capture breaks off inside a sequence, end is its size, so i passes the end
            // and the loop stops.
            i = end + 1;
        } else if (c == 0x1B) {
            i += 2; // another escape: not a cell
        } else {
            size_t n = utf8Length(c);
            // One entry per UTF-8 sequence, not per screen column: after a double-width glyph the
            // index falls behind the column.
            rows.back().push_back(
                {capture.substr(i, n), state.fg, state.bg, state.bold, state.reverse});
            i += n;
        }
    }
    // The newline after the last row has opened one row too many. An empty capture gives no rows
    // at all.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

} // namespace bw::test
