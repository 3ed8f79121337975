#pragma once

#include <QString>
#include <QStringList>

// The desktop session's autostart entry for the program: "brimora.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart/, by default ~/.config/autostart/). Its Exec line names the executable.
class AutostartFile {
public:
    AutostartFile();
    explicit AutostartFile(const QString& path);

    QString Path() const { return m_path; }

    // Whether the entry exists and starts exactly this executable, with no arguments.
    bool Starts(const QString& executable) const;
    // Writes the entry atomically, creating the folder. False with an empty errorText when the folder
    // cannot be made; false with a reason when the file cannot be written.
    bool Write(const QString& executable, QString* errorText) const;
    // Deletes the entry when it names a program; false when there is none (nothing to do) or, with a
    // reason in errorText, when it cannot be deleted.
    bool Remove(QString* errorText) const;

    // The Exec value that starts this executable: quoted and escaped as desktop entries require.
    static QString ExecValue(const QString& executable);
    // The arguments of an Exec value as written in the file, escapes undone.
    static QStringList ExecArguments(const QString& value);

private:
    // The raw Exec value of the [Desktop Entry] group; empty when the file or the key is missing.
    QString ReadExecValue() const;

    QString m_path;
};
