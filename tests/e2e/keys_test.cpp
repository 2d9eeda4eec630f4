#include <gtest/gtest.h>

#include <string>

#include "model/keys.h"
#include "support/tmux_session.h"

namespace bw {
namespace {

const std::string keytest = std::string(BW_BINARY_DIR) + "/keytest";

struct KeyCase {
    const char* name; // as tmux send-keys names it
    int code;
};

// Every key the program reacts to, with the KeyCode it must arrive as.
constexpr KeyCase everyKey[] = {
    {"C-a", key::ctrlA},
    {"C-d", key::ctrlD},
    {"C-f", key::ctrlF},
    {"C-g", key::ctrlG},
    {"BSpace", key::backspace},
    {"Tab", key::tab},
    {"Enter", key::enter},
    {"C-s", key::ctrlS},
    {"C-y", key::ctrlY},
    {"Escape", key::esc},
    {"Space", key::space},
    {"a", 'a'},
    {"A", 'A'},
    {"~", '~'},
    {"C-PPage", key::ctrlPgUp},
    {"M-h", key::altH},
    {"F1", key::f1},
    {"F2", key::f2},
    {"F3", key::f3},
    {"F4", key::f4},
    {"F5", key::f5},
    {"F6", key::f6},
    {"F7", key::f7},
    {"F8", key::f8},
    {"F9", key::f9},
    {"F10", key::f10},
    {"Home", key::home},
    {"Up", key::up},
    {"PPage", key::pgUp},
    {"Left", key::left},
    {"Right", key::right},
    {"End", key::end},
    {"Down", key::down},
    {"NPage", key::pgDn},
    {"IC", key::ins},
    {"DC", key::del},
    {"C-NPage", key::ctrlPgDn},
    {"M-H", key::altH},
    {"M-p", key::altP},
    {"C-Space", key::ctrlAt},
};

class KeysInTerminal : public testing::TestWithParam<const char*> {};

TEST_P(KeysInTerminal, EveryKeyArrivesWithItsKeyCode) {
    if (!test::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    test::TmuxOptions options;
    options.term = GetParam();
    test::TmuxSession session({keytest}, options);
    ASSERT_TRUE(session.waitForRow(1, "keytest ready")) << session.screenText();
    int count = 0;
    for (const auto& k : everyKey) {
        SCOPED_TRACE(k.name);
        session.sendKey(k.name);
        ASSERT_TRUE(session.waitForRow(3, "count: " + std::to_string(++count)))
            << session.screenText();
        EXPECT_EQ(session.row(2), "last: " + std::to_string(k.code));
    }
    // Sequences no key of the table sends are nothing at all, under every TERM.
    for (const char* unknown : {"\033[25~", "\033[25~", "\033[1;5P", "\033[?62c", "\033O5"})
        session.type(unknown);
    session.type("a");
    ASSERT_TRUE(session.waitForRow(3, "count: " + std::to_string(++count))) << session.screenText();
    EXPECT_EQ(session.row(2), "last: 97");
    // A letter of code page 437 arrives as a typed letter, never as the extended key of the
    // same number.
    session.type("\xC3\xA4");
    ASSERT_TRUE(session.waitForRow(3, "count: " + std::to_string(++count))) << session.screenText();
    EXPECT_EQ(session.row(2), "last: " + std::to_string(typedKey(0x84)));
    session.sendKey("q");
    EXPECT_EQ(session.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terms, KeysInTerminal, testing::ValuesIn(test::paneTerms),
                         [](const auto& info) { return test::termTestName(info.param); });

} // namespace
} // namespace bw
