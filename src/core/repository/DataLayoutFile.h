#pragma once

#include <QByteArray>
#include <QString>

// "DataLayout.stm": the grid's saved layout, kept enciphered as an opaque byte blob that the grid fills.
class DataLayoutFile {
public:
    // The deciphered layout; empty with exists false when there is no file.
    static QByteArray Read(const QString& path, bool* exists = nullptr);
    static bool Write(const QString& path, const QByteArray& layout, QString* error = nullptr);
};
