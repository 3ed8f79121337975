/*
 * Packs the settings dialog's composite values into single strings and takes them apart again:
 * lists as comma text, ticked extensions as length-prefixed entries, hot keys as three parts
 * joined by plus signs. The functions share no state. An extension's stated length, not a
 * separator, marks where it ends.
 */
#include "settings/SettingsTexts.h"

#include "capture/ShellChangeFilter.h"

namespace {
bool NeedsQuotes(const QString& item) {
    // Unquoted, a list of one empty entry would give the same empty text as a list without
    // entries.
    if (item.isEmpty()) return true;
    for (QChar c : item)
        if (c.unicode() <= 0x20 || c == u',' || c == u'"') return true;
    return false;
}
} // namespace

QString JoinCommaText(const QStringList& items) {
    QStringList parts;
    for (const QString& item : items)
        parts.append(NeedsQuotes(item) ? u'"' + QString(item).replace(u'"', QLatin1String("\"\"")) + u'"' : item);
    return parts.join(u',');
}

QStringList BuiltInExtensions() {
    return ParseExtensionList(QString::fromLatin1(DefaultSelectedExtensions));
}

QString PackExtensions(const QStringList& ticked) {
    QString packed = QStringLiteral(";");
    for (const QString& e : ticked)
        packed += QString::number(e.size()) + u':' + e;
    return packed;
}

bool PackedHasExtension(const QString& packed, const QString& extension) {
    // Walked entry by entry: a plain substring test would find ".b" ("2:.b") inside "12:.bcdefghijk".
    qsizetype pos = packed.startsWith(u';') ? 1 : 0;
    // In ";4:.3ds4:.asm" pos starts at 1, the colon is at 2, the entry fills 3 to 6 and the next
    // length starts at 7.
    while (pos < packed.size()) {
        const qsizetype colon = packed.indexOf(u':', pos);
        if (colon < 0) return false;
        bool ok = false;
        const qsizetype length = packed.mid(pos, colon - pos).toLongLong(&ok);
        if (!ok || length < 0 || colon + 1 + length > packed.size()) return false;
        if (packed.mid(colon + 1, length).compare(extension, Qt::CaseInsensitive) == 0) return true;
        pos = colon + 1 + length;
    }
    return false;
}

// "Ctrl+Alt++" gives "Ctrl", "Alt" and "+": what follows the second plus is the key, even another
// plus.
std::array<QString, 3> SplitHotKey(const QString& hotKey) {
    const qsizetype first = hotKey.indexOf(u'+');
    if (first < 0) return {hotKey, {}, {}};
    const qsizetype second = hotKey.indexOf(u'+', first + 1);
    if (second < 0) return {hotKey.left(first), hotKey.mid(first + 1), {}};
    return {hotKey.left(first), hotKey.mid(first + 1, second - first - 1), hotKey.mid(second + 1)};
}

QString JoinHotKey(const QString& first, const QString& second, const QString& key) {
    return first + u'+' + second + u'+' + key;
}
