#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Rich Text Format to and from QTextDocument, for the rich text items of the repository.
//
// The reader takes what a reader of the stored text needs: groups, the font and colour tables, bold,
// italic, underline, strike-out, font sizes, text and highlight colours, paragraphs with their alignment,
// line breaks, tabs, simple tables (cells as tabs, rows as paragraphs), the \u and \'hh escapes decoded with
// the code page of the document or of the font, and field results. Pictures become a "[picture]" mark;
// destinations it does not know are skipped. It never fails on bad bytes: whatever it could read is in
// the document, and groups nested deeper than MaxDepth are skipped whole.
namespace RtfDocument {

inline constexpr int MaxDepth = 256;

struct ReadResult {
    bool isRtf = false;   // the text starts with "{\rtf"
    bool damaged = false; // unbalanced braces or a group nested too deeply
    int pictures = 0;     // pictures replaced by the mark
    // Parts of the text that the document holds only in part, so that Write cannot give them back:
    int tableRows = 0; // table rows (read as lines of tab-separated cells)
    int fields = 0;    // fields such as links (their shown text read, their target not)
    int objects = 0;   // embedded objects
    int notes = 0;     // headers, footers, footnotes and comments (left out)
    // Whether the document holds everything Write needs to give the text back as it was meant.
    bool keepsAllParts() const { return pictures == 0 && tableRows == 0 && fields == 0 && objects == 0 && notes == 0; }
};

// The mark that stands for a picture in the document.
QString PictureMark();

// What a picture becomes in the document read: the mark, or nothing.
enum class Pictures { Marked, LeftOut };

// Reads rtf into document (which is cleared first). A text that is not RTF gives isRtf false and leaves the
// document empty.
ReadResult Read(const QByteArray& rtf, QTextDocument* document, Pictures pictures = Pictures::Marked);

// The readable text of the document, for the plain-text format that goes with rich text on the clipboard:
// pictures left out, no line break after the last paragraph. Broken input gives what was read.
QString PlainText(const QByteArray& rtf);

// Writes the document as RTF: fonts, colours, bold, italic, underline, strike-out, sizes, alignment,
// tabs and line breaks; every character outside ASCII as \u with a "?" fallback.
QByteArray Write(const QTextDocument& document);

} // namespace RtfDocument
