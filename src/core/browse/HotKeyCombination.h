#pragma once

#include <QString>

// The global hot key as the settings store it: two modifier parts and a key joined by "+", for example
// "CTRL+ALT+V", "CTRL++F9" or "+SHIFT+1"; "++" means no hot key.
//
// The flags and key codes are those of the stored format: modifiers MOD_ALT 1, MOD_CONTROL 2,
// MOD_SHIFT 4; the key is "F1" to "F12" (codes 112 to 123) or the code of an upper-case letter or
// digit; anything else gives key 0, which no keyboard can press.
struct HotKeyCombination {
    static constexpr int ModAlt = 1;
    static constexpr int ModControl = 2;
    static constexpr int ModShift = 4;
    static constexpr int KeyF1 = 112;
    static constexpr int KeyF12 = 123;

    bool none = true; // "++": nothing is registered
    int modifiers = 0;
    int key = 0;

    bool operator==(const HotKeyCombination&) const = default;

    static HotKeyCombination Parse(const QString& value);

    bool isFunctionKey() const { return key >= KeyF1 && key <= KeyF12; }
    // How a user reads the combination: "CTRL+ALT+V", "SHIFT+F9"; empty for no hot key.
    QString displayText() const;
};
