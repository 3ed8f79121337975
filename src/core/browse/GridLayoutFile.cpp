/*
 * Passes the layout's JSON bytes to and from DataLayoutFile, which does the file access.
 */
#include "browse/GridLayoutFile.h"

#include "repository/DataLayoutFile.h"

bool SaveGridLayoutFile(const QString& path, const GridLayout& layout, QString* error) {
    return DataLayoutFile::Write(path, layout.toBytes(), error);
}

LayoutFileResult LoadGridLayoutFile(const QString& path, const GridLayout& base, GridLayout* out, QString* error) {
    *out = base;
    bool exists = false;
    const QByteArray bytes = DataLayoutFile::Read(path, &exists);
    if (!exists) return LayoutFileResult::Missing;
    // Parsing reports into a local string, so the reason is passed on only if the caller supplied
    // error.
    QString reason;
    if (!GridLayout::FromBytes(bytes, base, out, &reason)) {
        *out = base;
        if (error) *error = reason;
        return LayoutFileResult::Unreadable;
    }
    return LayoutFileResult::Loaded;
}
