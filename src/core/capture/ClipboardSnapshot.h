#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QMimeData;

// What one clipboard change offers, read at once when the change is noticed, so that handling it later
// (after earlier changes in the queue, or in a retry) sees the content of that change and not a newer one.
struct ClipboardSnapshot {
    bool hasText = false;
    QString text; // the plain text as offered

    bool hasHtml = false;
    QString htmlBlock; // the HTML clipboard block built from the offered HTML; empty when unreadable

    bool hasRtf = false;
    QByteArray rtf; // the rich text as offered

    bool hasImage = false;
    QImage image;       // null when the offered picture could not be decoded
    QString imageError; // why, when it could not

    bool hasFiles = false;
    QStringList files; // local paths of the offered file list

    // A password manager marked the content as secret: it is never stored nor kept.
    bool isSecret = false;

    // The copy-back commands put this content on the clipboard themselves.
    bool copyFromWithin = false;

    // Every offered format except the X11 protocol targets, with its bytes, so the content can be put back
    // when its owner exits.
    QList<QPair<QString, QByteArray>> formats;

    // Whether text, HTML, rich text, a picture or a file list is offered.
    bool hasContentOfInterest() const { return hasText || hasHtml || hasRtf || hasImage || hasFiles; }
    // About how many bytes the snapshot holds (shared copies counted once each place they are held).
    qint64 heldBytes() const;
};

// The X11 protocol targets that every owner lists and that carry no content.
bool IsProtocolTarget(const QString& format);

// Reads everything of interest from the offered formats. The HTML block gets its source address from
// "text/x-moz-url-priv" or "chromium/x-source-url" when one is offered.
ClipboardSnapshot ReadClipboardSnapshot(const QMimeData& mime);
// The same with the list of offered formats already taken from `mime` (its formats()). On X11 each question
// about the offered formats costs a request to the server and Qt's list of picture types, so a reader asks
// once and decides everything else from that list.
ClipboardSnapshot ReadClipboardSnapshot(const QMimeData& mime, const QStringList& offered);

// The rich text as stored: decoded as UTF-8 up to a terminating zero, as CR LF lines.
QString RichTextLines(const QByteArray& rtf);
