#pragma once

#include <QString>
#include <functional>

// What "Open File/Folder/URL" of the calendar opens for an item, by its Caption; the first case that
// holds wins.
struct OpenTarget {
    enum class Kind {
        TextEditor, // a text file whose extension has no program: the desktop's text editor
        Url,        // a web address
        Mail,       // "mailto:" + the address
        Path,       // the item's file or folder in the working folder
    };
    Kind kind = Kind::Path;
    QString target;
    bool operator==(const OpenTarget&) const = default;
};

OpenTarget ChooseOpenTarget(const QString& caption, const QString& workingFolder,
                            const std::function<bool(const QString& path)>& isTextFile,
                            const std::function<bool(const QString& extension)>& hasOpenCommand);

// The extension of a name from its last dot, with the dot; empty when it has none.
QString ExtensionOf(const QString& name);
