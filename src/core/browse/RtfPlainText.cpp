#include "browse/RtfPlainText.h"

#include <QByteArray>
#include <QStringDecoder>
#include <vector>

namespace {
bool IsSkippedDestination(const QByteArray& word) {
    static const char* const Skipped[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header",
                                          "footer", "headerl", "headerr", "footerl", "footerr", "object",
                                          "themedata", "colorschememapping", "latentstyles", "datastore",
                                          "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
                                          "fldinst", "filetbl", "revtbl", "pgdsctbl"};
    for (const char* s : Skipped)
        if (word == s) return true;
    return false;
}

// What a group passes on to the groups inside it and what its closing brace restores.
struct GroupState {
    bool skip = false;
    int unicodeSkip = 1; // \ucN: how many fallback characters follow a \u escape
};
} // namespace

QString RtfPlainText(const QByteArray& rtf) {
    constexpr std::size_t MaxDepth = 4096;
    QString out;
    std::vector<GroupState> stack{GroupState{}};
    int codePage = 1252;
    QByteArray pendingBytes; // \'hh bytes waiting to be decoded together (multi-byte code pages)
    int fallbackToSkip = 0;
    // Needs no test for skipped groups, because bytes from those never enter the buffer. A code
    // page the decoder does not know falls back to Latin-1.
    const auto flushBytes = [&] {
        if (pendingBytes.isEmpty()) return;
        QStringDecoder decoder(QByteArray("windows-") + QByteArray::number(codePage));
        out += decoder.isValid() ? decoder.decode(pendingBytes) : QString::fromLatin1(pendingBytes);
        pendingBytes.clear();
    };
    const auto put = [&](const QString& text) {
        flushBytes();
        if (!stack.back().skip) out += text;
    };

    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            // Bounds the memory that a long run of opening braces can take.
            if (stack.size() >= MaxDepth) return out;
            // The copy hands skip down to inner groups; nothing sets it back to false, so
            // everything nested in a skipped destination stays out.
            stack.push_back(stack.back());
            ++i;
            fallbackToSkip = 0;
        } else if (c == '}') {
            flushBytes();
            // The bottom state is never removed, so stack.back() stays valid even with too many
            // closing braces.
            if (stack.size() > 1) stack.pop_back();
            ++i;
            fallbackToSkip = 0;
        } else if (c == '\\') {
            ++i;
            if (i >= n) break;
            const char d = rtf[i];
            if (d == '\\' || d == '{' || d == '}') {
                // An escaped brace or backslash counts as one substitute character.
                if (fallbackToSkip > 0) --fallbackToSkip;
                else put(QString(QLatin1Char(d)));
                ++i;
            } else if (d == '\'') {
                const QByteArray hex = rtf.mid(i + 1, 2);
                // At a cut-off end this moves i past n; the loop conditions test i < n, so reading
                // simply stops.
                i += 3;
                bool ok = false;
                const int value = hex.toInt(&ok, 16);
                if (fallbackToSkip > 0) {
                    --fallbackToSkip;
                } else if (ok && !stack.back().skip) {
                    pendingBytes += char(value);
                }
            } else if (d == '*') {
                // Marks a destination that a reader may ignore if it does not know it; here each
                // such group is ignored.
                stack.back().skip = true;
                ++i;
            } else if (d == '~') {
                put(QString(QChar(0x00A0)));
                ++i;
            } else if (d == '\r' || d == '\n') {
                put(QStringLiteral("\n"));
                ++i;
            } else if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                const qsizetype start = i;
                while (i < n && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z'))) ++i;
                const QByteArray word = rtf.mid(start, i - start);
                bool hasParam = false;
                long long param = 0;
                bool negative = false;
                if (i < n && rtf[i] == '-') {
                    negative = true;
                    ++i;
                }
                // The limit ends the loop at 999999999 at the latest, so the value fits the int
                // conversions below.
                while (i < n && rtf[i] >= '0' && rtf[i] <= '9' && param < 100000000) {
                    param = param * 10 + (rtf[i] - '0');
                    hasParam = true;
                    ++i;
                }
                if (negative) param = -param;
                if (i < n && rtf[i] == ' ') ++i; // the delimiter belongs to the control word
                if (IsSkippedDestination(word)) {
                    stack.back().skip = true;
                } else if (word == "ansicpg" && hasParam) {
                    codePage = int(param);
                } else if (word == "uc" && hasParam) {
                    stack.back().unicodeSkip = int(std::max(0LL, std::min(param, 16LL)));
                } else if (word == "u" && hasParam) {
                    const int code = param < 0 ? int(param + 65536) : int(param);
                    put(QString(QChar(char16_t(code))));
                    fallbackToSkip = stack.back().unicodeSkip;
                    continue;
                } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
                    put(QStringLiteral("\n"));
                } else if (word == "tab") {
                    put(QStringLiteral("\t"));
                } else if (word == "cell") {
                    // With \cell as a tab and \row as a line break, a table row becomes one line
                    // of tab-separated cells.
                    put(QStringLiteral("\t"));
                } else if (word == "row") {
                    put(QStringLiteral("\n"));
                }
                fallbackToSkip = 0;
            } else {
                ++i; // another control symbol
            }
        } else if (c == '\r' || c == '\n') {
            // Line breaks in the source only wrap the file; real ones come from control words.
            ++i;
        } else {
            if (fallbackToSkip > 0) {
                --fallbackToSkip;
            } else {
                const qsizetype start = i;
                while (i < n && rtf[i] != '{' && rtf[i] != '}' && rtf[i] != '\\' && rtf[i] != '\r' && rtf[i] != '\n')
                    ++i;
                flushBytes();
                if (!stack.back().skip) {
                    QStringDecoder decoder(QByteArray("windows-") + QByteArray::number(codePage));
                    const QByteArray bytes = rtf.mid(start, i - start);
                    out += decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
                }
                // i already stands on the character that ended the run; the increment below would
                // jump over a brace or backslash.
                continue;
            }
            ++i;
        }
    }
    flushBytes();
    // A document ends its last paragraph with \par: no break after the last line.
    while (out.endsWith(QLatin1Char('\n'))) out.chop(1);
    return out;
}
