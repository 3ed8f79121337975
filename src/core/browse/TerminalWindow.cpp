/*
 * Recognises terminal emulators by comparing a window's two class names with a fixed list and with
 * the substring "term".
 */
#include "browse/TerminalWindow.h"

#include <QStringList>

// Either name is enough for a match. The list is static and so built once, on the first call. New
// entries must be in lower case, because the names are lowered before they are compared.
bool IsTerminalWindowClass(const QString& instanceName, const QString& className) {
    // Class names of the common terminal emulators, lower case; most carry "term" in their names.
    static const QStringList known = {QStringLiteral("urxvt"),
                                      QStringLiteral("rxvt"),
                                      QStringLiteral("konsole"),
                                      QStringLiteral("alacritty"),
                                      QStringLiteral("kitty"),
                                      QStringLiteral("tilix"),
                                      QStringLiteral("terminator"),
                                      QStringLiteral("guake"),
                                      QStringLiteral("tilda"),
                                      QStringLiteral("yakuake"),
                                      QStringLiteral("st"),
                                      QStringLiteral("st-256color"),
                                      QStringLiteral("foot"),
                                      QStringLiteral("footclient"),
                                      QStringLiteral("cool-retro-term"),
                                      QStringLiteral("sakura"),
                                      QStringLiteral("roxterm"),
                                      QStringLiteral("terminology"),
                                      QStringLiteral("wezterm"),
                                      QStringLiteral("org.wezfurlong.wezterm"),
                                      QStringLiteral("blackbox"),
                                      QStringLiteral("com.raggesilver.blackbox"),
                                      QStringLiteral("kgx"),
                                      QStringLiteral("ptyxis")};
    // Programs differ in how they capitalise these names; "XTerm" becomes "xterm" here and then
    // matches through its "term" part.
    for (const QString& name : {instanceName.toLower(), className.toLower()}) {
        if (name.isEmpty()) continue;
        // List entries must equal the whole name: "st" as a substring would also match "steam" or
        // "postman". Only "term" is looked for anywhere, which covers names like
        // "gnome-terminal-server" without an entry of their own.
        if (name.contains(QLatin1String("term")) || known.contains(name)) return true;
    }
    return false;
}
