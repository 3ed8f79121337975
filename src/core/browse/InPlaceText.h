#pragma once

#include <QString>

// A stored text as the text viewer shows it for editing in place, and the edit written back into it.
//
// The viewer holds paragraphs: every line break of the stored text (CR LF, LF, CR or U+2029) is one
// paragraph break there, and the break that closes the text is not shown (it would show as an empty last
// line the user never wrote, and what is typed at the end would land below it). Everything else is shown as
// stored, no-break spaces and U+2028 line separators included.
namespace InPlaceText {

// The text for the viewer, its line breaks as "\n".
QString Shown(const QString& stored);

// The stored text with the user's edit applied. edited is what the viewer holds now, read exactly (its
// paragraphs separated by U+2029 or by line breaks). What the user left alone keeps its characters and line
// breaks as stored, the closing break included; a line break typed (a new paragraph, or a line separator
// from Shift+Enter) takes the stored text's own convention: that of its first line break, CR LF when it has
// none. An edit that changed nothing gives stored back unchanged.
QString Apply(const QString& stored, const QString& edited);

} // namespace InPlaceText
