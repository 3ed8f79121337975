#include "browse/InPlaceText.h"

#include <QList>

namespace InPlaceText {
namespace {

constexpr QChar ParagraphBreak(0x2029);
constexpr QChar LineSeparator(0x2028);

bool IsBreak(QChar c) {
    return c == u'\r' || c == u'\n' || c == ParagraphBreak;
}

// The stored text as shown, one character a unit (a line break of any kind is one ParagraphBreak), with
// where each unit starts in the stored text; starts holds one more entry, the end of the shown part.
struct Units {
    QString text;
    QList<qsizetype> starts;
};

Units Split(const QString& stored) {
    Units units;
    units.text.reserve(stored.size());
    units.starts.reserve(stored.size() + 1);
    for (qsizetype i = 0; i < stored.size();) {
        units.starts << i;
        const QChar c = stored.at(i);
        if (c == u'\r' && i + 1 < stored.size() && stored.at(i + 1) == u'\n') {
            units.text += ParagraphBreak;
            i += 2;
        } else {
            units.text += IsBreak(c) ? ParagraphBreak : c;
            ++i;
        }
    }
    units.starts << stored.size();
    // The closing break is not shown: the shown part ends where it starts.
    if (!units.text.isEmpty() && units.text.back() == ParagraphBreak) {
        units.text.chop(1);
        units.starts.removeLast();
    }
    return units;
}

QString LineEndOf(const QString& stored) {
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored.at(i) == u'\n') return QStringLiteral("\n");
        if (stored.at(i) == u'\r')
            return i + 1 < stored.size() && stored.at(i + 1) == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\r\n");
}

// The viewer's text with every line break as one ParagraphBreak, as Split writes them.
QString Paragraphs(const QString& edited) {
    QString out;
    out.reserve(edited.size());
    for (qsizetype i = 0; i < edited.size(); ++i) {
        const QChar c = edited.at(i);
        if (c == u'\r' && i + 1 < edited.size() && edited.at(i + 1) == u'\n') ++i;
        out += IsBreak(c) ? ParagraphBreak : c;
    }
    return out;
}

} // namespace

QString Shown(const QString& stored) {
    QString text = Split(stored).text;
    text.replace(ParagraphBreak, u'\n');
    return text;
}

QString Apply(const QString& stored, const QString& edited) {
    const Units before = Split(stored);
    const QString after = Paragraphs(edited);
    const qsizetype n = before.text.size();
    const qsizetype m = after.size();
    // The edit is what lies between the longest common beginning and the longest common end.
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && before.text.at(prefix) == after.at(prefix))
        ++prefix;
    if (prefix == n && prefix == m) return stored;
    qsizetype suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && before.text.at(n - 1 - suffix) == after.at(m - 1 - suffix))
        ++suffix;
    QString typed = after.mid(prefix, m - suffix - prefix);
    const QString lineEnd = LineEndOf(stored);
    typed.replace(ParagraphBreak, lineEnd);
    typed.replace(LineSeparator, lineEnd);
    return stored.left(before.starts.at(prefix)) + typed + stored.mid(before.starts.at(n - suffix));
}

} // namespace InPlaceText
