#include "browse/HotKeyCombination.h"
#include "browse/TerminalWindow.h"

#include <gtest/gtest.h>

namespace {
struct HotKeyCase {
    const char* value;
    bool none;
    int modifiers;
    int key;
    const char* display;
};

constexpr int Ctrl = HotKeyCombination::ModControl;
constexpr int Alt = HotKeyCombination::ModAlt;
constexpr int Shift = HotKeyCombination::ModShift;

const HotKeyCase Cases[] = {
    {"++", true, 0, 0, ""}, // no hot key
    {"CTRL+ALT+V", false, Ctrl | Alt, 'V', "CTRL+ALT+V"},
    {"CTRL++F9", false, Ctrl, 120, "CTRL+F9"}, // one modifier box empty
    {"+SHIFT+1", false, Shift, '1', "SHIFT+1"},
    {"CTRL+CTRL+V", false, Ctrl, 'V', "CTRL+V"}, // a modifier named twice counts once
    {"CTRL+ALT+F12", false, Ctrl | Alt, 123, "CTRL+ALT+F12"},
    {"CTRL+ALT+F1", false, Ctrl | Alt, 112, "CTRL+ALT+F1"},
    {"ALT+SHIFT+F10", false, Alt | Shift, 121, "ALT+SHIFT+F10"},
    {"WIN+ALT+V", false, Alt, 'V', "ALT+V"},                // unknown modifier words give nothing
    {"ctrl+alt+V", false, 0, 'V', "V"},                     // modifier words are the dialog's upper-case ones
    {"CTRL+ALT+v", false, Ctrl | Alt, 0, "CTRL+ALT"},       // a lower-case key is no key
    {"CTRL+ALT+", false, Ctrl | Alt, 0, "CTRL+ALT"},        // an empty key
    {"CTRL+ALT+F13", false, Ctrl | Alt, 'F', "CTRL+ALT+F"}, // not a function key: its first letter
    {"CTRL+ALT+Vx", false, Ctrl | Alt, 'V', "CTRL+ALT+V"},
    {"CTRL+V", false, Ctrl, 'V', "CTRL+V"}, // no second "+": an empty second modifier
    {"V", false, 0, 'V', "V"},
    {"", false, 0, 0, ""},
    {"+++", false, 0, 0, ""}, // the key part is "+": not a letter or digit
};
} // namespace

TEST(HotKeyCombination, ParsesTheStoredFormat) {
    for (const HotKeyCase& c : Cases) {
        SCOPED_TRACE(c.value);
        const HotKeyCombination combination = HotKeyCombination::Parse(QString::fromLatin1(c.value));
        EXPECT_EQ(combination.none, c.none);
        EXPECT_EQ(combination.modifiers, c.modifiers);
        EXPECT_EQ(combination.key, c.key);
        EXPECT_EQ(combination.displayText(), QString::fromLatin1(c.display));
    }
}

TEST(TerminalWindow, KnowsTerminalsByTheirWindowClass) {
    struct Case {
        const char* instance;
        const char* className;
        bool terminal;
    };
    const Case cases[] = {
        {"xterm", "XTerm", true},
        {"gnome-terminal-server", "Gnome-terminal", true},
        {"konsole", "konsole", true},
        {"Alacritty", "Alacritty", true},
        {"kitty", "kitty", true},
        {"urxvt", "URxvt", true},
        {"st-256color", "st-256color", true},
        {"xfce4-terminal", "Xfce4-terminal", true},
        {"pastetarget", "pastetarget", false},
        {"gedit", "Gedit", false},
        {"Navigator", "firefox", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        EXPECT_EQ(IsTerminalWindowClass(QString::fromLatin1(c.instance), QString::fromLatin1(c.className)), c.terminal);
    }
}
