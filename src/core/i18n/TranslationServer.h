#pragma once

#include "online/HttpGet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// The product server's "translations/" folder: the list of languages (translations.txt, one name a line) and
// a language file for each name (name + ".clf"). Blocking requests: call them off the window's thread.
class TranslationServer {
public:
    TranslationServer(QString serverUrl, HttpOptions http = {});

    struct ListResult {
        bool ok = false;
        bool cancelled = false;
        QString error; // why the list could not be had, for the user
        QStringList names;
    };
    ListResult FetchList(const std::atomic_bool* cancel = nullptr) const;

    struct DownloadResult {
        QStringList written; // the languages whose files are in the settings folder now, in the order asked
        QString failedName;  // the language at which the downloads stopped, if any
        QString error;       // why, for the user
        bool cancelled = false;
        bool complete() const { return failedName.isEmpty() && !cancelled; }
    };
    // Downloads each language's file, top to bottom, into settingsFolder + name + ".clf" (written atomically,
    // the server's bytes as they came), and stops at the first that fails: the files written before stay.
    // starting(i) is called before the i-th name.
    DownloadResult Download(const QStringList& names, const QString& settingsFolder,
                            const std::atomic_bool* cancel = nullptr,
                            const std::function<void(int index)>& starting = {}) const;

    // The names of translations.txt: its lines without their line ends (an empty line is an empty name).
    static QStringList ParseList(const QByteArray& body);
    // Why a name from the server's list cannot be a language file in the settings folder (empty, a path, a
    // name that starts with a dot, a control character), or an empty text when it can.
    static QString NameProblem(const QString& name);

    // Larger answers are not a list or a language file.
    static constexpr qint64 MaxListBytes = 256 * 1024;
    static constexpr qint64 MaxLanguageFileBytes = 8 * 1024 * 1024;

private:
    QString serverFile(const QString& name) const;

    QString m_serverUrl;
    HttpOptions m_http;
};
