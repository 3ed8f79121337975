#pragma once

#include <QString>

// The readable text of an RTF document, for the plain-text format that goes with rich text on the
// clipboard: groups of destinations (font and colour tables, style sheets, pictures, "\*" groups) are
// skipped, \par and \line become line breaks, \tab a tab, \'hh and \uN escapes are decoded (\'hh in the
// document's \ansicpg code page, Windows-1252 when none). Broken or deeply nested input never fails: what
// was read so far is returned.
QString RtfPlainText(const QByteArray& rtf);
