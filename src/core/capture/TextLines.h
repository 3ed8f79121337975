#pragma once

#include <QString>
#include <QStringList>

// Text normalisation shared by the clipboard dispatcher, AddItem and the repository's content conversion.

// Removes blanks and control characters (every character up to U+0020) from both ends.
QString TrimBlanksAndControls(const QString& text);
// The same, in place when the text is not shared.
QString TrimBlanksAndControls(QString&& text);

// The text up to its first line break (all of it when it has none).
QString FirstLine(const QString& text);
// The first line of the text trimmed at both ends (blanks and control characters): what a caption shows.
// Empty only when the text holds nothing else.
QString FirstTextLine(const QString& text);

// Splits at CR LF, LF or CR. A break at the very end does not start another line, so "a\n" is one
// line and "" is none.
QStringList SplitLines(const QString& text);

// The text as lines, each ended by CR LF: "a\nb" gives "a\r\nb\r\n"; an empty text stays empty.
QString NormaliseToLines(const QString& text);
// The same, in place when the text is not shared: a large text is held once, not twice.
QString NormaliseToLines(QString&& text);
// The length NormaliseToLines gives, without building it.
qsizetype NormalisedLength(QStringView text);

// Reads comma text: items are separated by commas or by blanks and control characters outside
// double quotes; a quoted item may hold them, and "" inside it stands for one quote.
QStringList SplitCommaText(const QString& text);

// The first maxLength characters, one fewer when the cut would split a surrogate pair.
QString CutToLength(const QString& text, qsizetype maxLength);
