#pragma once

#include <QByteArray>
#include <QString>

// What Save As suggests for an item and how the file is written.
struct SaveAsSuggestion {
    QString fileName;         // the name the save dialog starts with (may be empty)
    QString defaultExtension; // without the dot; empty for none
    bool linkFile = false;    // a URL or e-mail item is saved as a desktop link file
    QString linkTarget;       // what the link opens
};

// The suggestion for an item of this kind. Text "Clipboard.txt", HTML "Clipboard.html", rich text
// "RichText.rtf"; an e-mail address the bare address (the part in angle brackets), linking to "mailto:" and
// the whole caption; a URL the text after its first "." up to the next "/" (empty when no "/" follows; the
// host name when the URL has no "."), linking to the URL; files and pictures their caption with at most
// five characters of its extension as the default extension. Never a path: "/" does not occur.
SaveAsSuggestion SuggestSaveAs(qint32 contentType, const QString& caption);

// The name a link file gets: the chosen name with ".desktop" appended unless it ends so already.
QString LinkFileName(const QString& chosenPath);

// A freedesktop link file (Type=Link) that opens url, titled name.
QByteArray DesktopLinkFile(const QString& name, const QString& url);

// The HTML document of a stored HTML block: everything from its first line that starts with "<" (the
// header lines dropped); the whole text when no header is found.
QString HtmlDocumentOf(const QString& htmlBlock);

// The content of the document's body element with the fragment marks removed and the ends trimmed; the
// whole document when it has no body.
QString HtmlBodyInner(const QString& htmlDocument);
