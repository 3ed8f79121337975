#pragma once

#include <QList>
#include <QString>

class ItemTable;
struct ItemRecord;

// Display-free decisions of the copy command: how an item of each kind goes back to the clipboard.

// The way an item is put on the clipboard.
enum class CopyWay {
    Text,        // plain text (text, URL and e-mail items)
    Html,        // text/html and plain text
    RichText,    // text/rtf and plain text
    ImageOrFile, // a picture file: the image or the file, by the sender, the setting or a question
    FileOrFolder // the stored copy named as a file list
};
CopyWay CopyWayFor(qint32 contentType, const QString& caption);

// The plain text a text, URL or e-mail item puts on the clipboard: the caption when it is a URL, an
// e-mail address or an existing folder (absolute path) with further lines after it, else the stored content
// as it was copied. A content in lines each ended by CR LF (as earlier versions stored every text, and typed
// texts are stored) goes back with LF ends and no break after the last line, as X11 programs offer text.
QString TextToCopy(const QString& caption, const QString& content);

// How a picture is copied.
enum class PictureCopy { Image, File, Ask };
// fromQuickLists: the hot-key menu or the sidebar runs the command (the copy button's Tag is 1); the
// picture goes as the image unless no program is known in front or a file manager is.
// graphicsStore: the GraphicsStore setting (1 image, 2 file, anything else ask).
PictureCopy PictureCopyFor(bool fromQuickLists, const QString& foregroundExe, const QString& foregroundClass,
                           qint64 graphicsStore);

// Whether the program in front is a file manager (what "explorer.exe" is on Windows): by its executable
// name (nautilus, dolphin, thunar, pcmanfm, pcmanfm-qt, nemo, caja, konqueror, any case) or by a window
// class that names one of them or says "file manager".
bool IsFileManager(const QString& exeName, const QString& windowClass = {});

// The items one copy puts on the clipboard together, as one file list: when the focused item is a file or
// folder item and further file or folder items are selected with it, all of these in the selection's order.
// Empty otherwise (the focused item is copied alone, in its own way).
QList<qint32> FilesCopiedTogether(const ItemTable& table, qint32 focusedId, const QList<qint32>& selectedIds);

// The name a file or folder item had where it was copied from: the last part of the source path its content
// records (a copy stored under a numbered name goes back under its own name). The stored name when the
// content records no source path (a picture the program made).
QString OriginalName(const ItemRecord& record);
