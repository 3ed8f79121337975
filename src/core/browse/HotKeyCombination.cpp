/*
 * Turns the stored hot-key text into modifier flags and a key code, and those back into text for
 * the user. Parse peels two modifier parts off the front and reads what is left as the key; an
 * unknown word adds no flag. The two parts may come in either order, while displayText writes
 * CTRL, ALT and SHIFT in that fixed order.
 */
#include "browse/HotKeyCombination.h"

#include <QStringList>

namespace {
// Takes the text before the next "+" and removes it with the "+"; a text without "+" gives an empty
// modifier and stays as it is.
QString TakeModifier(QString& rest) {
    const qsizetype plus = rest.indexOf(QLatin1Char('+'));
    if (plus < 0) return {};
    const QString part = rest.left(plus);
    rest.remove(0, plus + 1);
    return part;
}

int ModifierFlag(const QString& word) {
    if (word == QLatin1String("CTRL")) return HotKeyCombination::ModControl;
    if (word == QLatin1String("ALT")) return HotKeyCombination::ModAlt;
    if (word == QLatin1String("SHIFT")) return HotKeyCombination::ModShift;
    return 0;
}

int KeyCode(const QString& key) {
    for (int n = 1; n <= 12; ++n) {
        // The function keys are tried first, because "F5" would otherwise pass the letter test
        // below as "F". F5 gives 112 + 5 - 1 = 116.
        if (key == QStringLiteral("F%1").arg(n)) return HotKeyCombination::KeyF1 + n - 1;
    }
    if (key.isEmpty()) return 0;
    const QChar first = key.at(0);
    if ((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
        (first >= QLatin1Char('0') && first <= QLatin1Char('9')))
        return first.unicode();
    return 0;
}
} // namespace

HotKeyCombination HotKeyCombination::Parse(const QString& value) {
    HotKeyCombination combination;
    if (value == QLatin1String("++")) return combination;
    combination.none = false;
    // "CTRL++F9" gives "CTRL", then an empty part, and leaves "F9": modifiers 2, key 120.
    QString rest = value;
    const QString first = TakeModifier(rest);
    const QString second = TakeModifier(rest);
    combination.modifiers = ModifierFlag(first) | ModifierFlag(second);
    combination.key = KeyCode(rest);
    return combination;
}

QString HotKeyCombination::displayText() const {
    if (none) return {};
    QStringList parts;
    if (modifiers & ModControl) parts << QStringLiteral("CTRL");
    if (modifiers & ModAlt) parts << QStringLiteral("ALT");
    if (modifiers & ModShift) parts << QStringLiteral("SHIFT");
    if (isFunctionKey())
        parts << QStringLiteral("F%1").arg(key - KeyF1 + 1);
    else if (key != 0)
        parts << QString(QChar(key));
    return parts.join(QLatin1Char('+'));
}
