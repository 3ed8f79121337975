/*
 * Fetches the list of languages and then the files for the chosen names. Both requests build their
 * address with serverFile() and use a copy of m_http with their own cancel flag and size limit, so
 * the stored options stay unchanged. Names from the list pass NameProblem() before they become
 * part of an address or a local path.
 */
#include "i18n/TranslationServer.h"

#include "common/SafeWrite.h"
#include "i18n/Translator.h"

#include <QDir>
#include <QUrl>

TranslationServer::TranslationServer(QString serverUrl, HttpOptions http)
    : m_serverUrl(std::move(serverUrl)), m_http(http) {}

QString TranslationServer::serverFile(const QString& name) const {
    QString base = m_serverUrl.trimmed();
    if (!base.endsWith(u'/')) base += u'/';
    // Encodes the name as a single path segment, so "A B.clf" becomes "A%20B.clf"; the result is
    // plain ASCII, which Latin-1 reads without loss.
    return base + QStringLiteral("translations/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QStringList TranslationServer::ParseList(const QByteArray& body) {
    QString text = QString::fromUtf8(body);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QStringList names = text.split(u'\n');
    // "German\r\nFrench\r\n" splits into three parts, the last one empty; one such part is dropped
    // and the CRs are cut, leaving two names. An empty line before it stays as an empty name,
    // which NameProblem() refuses.
    if (!names.isEmpty() && names.last().isEmpty()) names.removeLast(); // the last line's end
    for (QString& name : names)
        if (name.endsWith(u'\r')) name.chop(1);
    return names;
}

QString TranslationServer::NameProblem(const QString& name) {
    if (name.trimmed().isEmpty()) return Tr("The server's list holds an empty language name.");
    const bool control =
        std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    // Separators would lead out of the settings folder or into a subfolder, and the leading dot
    // covers ".." as well as hidden files.
    if (name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.') || control)
        return Tr("The server's list names the language \"%1\", which is not a file name in the "
                  "settings folder. It was not downloaded.")
            .arg(name);
    return {};
}

TranslationServer::ListResult TranslationServer::FetchList(const std::atomic_bool* cancel) const {
    ListResult result;
    HttpOptions options = m_http;
    options.cancel = cancel;
    options.maxBytes = MaxListBytes;
    QByteArray body;
    const HttpResult answer = HttpGet::FetchBytes(serverFile(QStringLiteral("translations.txt")), &body, options);
    result.cancelled = answer.cancelled;
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    result.ok = true;
    result.names = ParseList(body);
    return result;
}

TranslationServer::DownloadResult TranslationServer::Download(const QStringList& names, const QString& settingsFolder,
                                                              const std::atomic_bool* cancel,
                                                              const std::function<void(int index)>& starting) const {
    DownloadResult result;
    HttpOptions options = m_http;
    options.cancel = cancel;
    options.maxBytes = MaxLanguageFileBytes;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // Checked before starting(i), so a language that will not be fetched is not announced.
        if (cancel && *cancel) {
            result.cancelled = true;
            return result;
        }
        if (starting) starting(i);
        // An empty text means the name is fine, so error is empty again for each name that passes.
        result.error = NameProblem(name);
        if (!result.error.isEmpty()) {
            result.failedName = name;
            return result;
        }
        const QString fileName = name + QStringLiteral(".clf");
        QByteArray bytes;
        const HttpResult answer = HttpGet::FetchBytes(serverFile(fileName), &bytes, options);
        if (answer.cancelled) {
            result.cancelled = true;
            return result;
        }
        QString error = answer.error;
        // SafeWrite runs only after a successful answer and then puts its own reason into error;
        // otherwise error keeps the reason of the request. Either way the message below has the
        // right one.
        if (answer.ok && SafeWrite(QDir(settingsFolder).filePath(fileName), bytes, &error)) {
            result.written << name;
            continue;
        }
        result.failedName = name;
        result.error = QStringLiteral("%1 could not be downloaded: %2").arg(name, error);
        return result;
    }
    return result;
}
